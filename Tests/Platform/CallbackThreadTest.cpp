#include <future>
#include <thread>

#include <QtTest>

#include "Harness/EventTimeout.h"
#include "Platform/ReaderSDK/CallbackThread.h"

using namespace QM::Platform::ReaderSDK;

// The reader library's own thread, which runs the simulated reader's callbacks.
class CallbackThreadTest : public QObject {
    Q_OBJECT
private slots:
    // While the thread waits for a later item, work posted meanwhile moves the items in memory
    // (the first post past the list's room); the work still runs at once, and the wait never reads
    // the item where it was.
    void workPostedDuringAWaitRuns() {
        for (int round = 0; round < 40; ++round) {
            CallbackThread thread;
            thread.post(std::chrono::hours(1), [] {});
            // A moment for the thread to start its wait, which is the case shown; the test holds
            // whether or not it has.
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
            std::promise<void> ran;
            auto done = ran.get_future();
            thread.post(std::chrono::milliseconds(0), [&ran] { ran.set_value(); });
            QVERIFY2(done.wait_for(std::chrono::milliseconds(QM::Test::eventTimeoutMs)) == std::future_status::ready,
                     qPrintable(QStringLiteral("round %1").arg(round)));
        }
    }
};

QTEST_GUILESS_MAIN(CallbackThreadTest)
#include "CallbackThreadTest.moc"
