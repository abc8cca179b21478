/*
 * Feeds DeviceStatus call updates, reachability changes and reader callbacks, then checks its
 * problem flags and the line each adds to the log. Each status is given a CallObserver, and
 * updates pushed to the observer reach the status, including a call already in progress when the
 * status is built. Reader callbacks change the problems later, on the main thread, so those checks
 * wait with QTRY up to the harness's event timeout. Log::shared is one log for the whole run, so
 * tests read only its newest line or count the entries added.
 */
#include <QSignalSpy>
#include <QtTest>

#include "Core/Log.h"
#include "Harness/EventTimeout.h"
#include "Harness/HostileText.h"
#include "Processors/Device/DeviceStatus.h"

using namespace QM;
using namespace QM::Processors;
using Problem = DeviceStatus::DeviceProblem;

namespace {

// The id fills the UUID's first field, so equal ids name the same call across updates; the flags
// are outgoing, connected and ended, in that order.
Call call(int id, bool outgoing, bool connected, bool ended) {
    return Call{QUuid(static_cast<uint>(id), 0, 0, 0, 0, 0, 0, 0, 0, 0, 0), outgoing, connected, ended};
}

// Reads the newest entry and expects the log to hold at least one.
QString lastLogLine() { return Log::shared().entries().last().line; }

} // namespace

class DeviceStatusTest : public QObject {
    Q_OBJECT
private slots:
    // An outgoing call that is only dialing is logged but sets no ongoingCall; it blocks once
    // connected, and ending it clears the flag again.
    void outgoingCallBlocksOnlyOnceConnected() {
        auto observer = std::make_shared<CallObserver>();
        DeviceStatus status(observer, false);
        observer->update(call(1, true, false, false));
        QVERIFY(!status.problems().testFlag(Problem::ongoingCall));
        QCOMPARE(lastLogLine(), QStringLiteral("*** Call state changed: dialing"));
        observer->update(call(1, true, true, false));
        QVERIFY(status.problems().testFlag(Problem::ongoingCall));
        observer->update(call(1, true, true, true));
        QVERIFY(!status.problems().testFlag(Problem::ongoingCall));
        QCOMPARE(lastLogLine(), QStringLiteral("*** Call state changed: disconnected"));
    }

    // Ending one of two calls must not hide the one still in progress.
    void endingOneOfTwoCallsKeepsTheOther() {
        auto observer = std::make_shared<CallObserver>();
        DeviceStatus status(observer, false);
        observer->update(call(1, false, true, false));
        observer->update(call(2, true, true, false));
        // Ending call 1 leaves call 2 connected, so the flag must stay until call 2 ends as well.
        observer->update(call(1, false, true, true));
        QVERIFY(status.problems().testFlag(Problem::ongoingCall));
        observer->update(call(2, true, true, true));
        QVERIFY(!status.problems().testFlag(Problem::ongoingCall));
    }

    void startsWithACallAlreadyInProgress() {
        auto observer = std::make_shared<CallObserver>();
        // The call is pushed before the status exists, so the status must read it from the
        // observer when it is built.
        observer->update(call(7, false, true, false));
        DeviceStatus status(observer, false);
        QCOMPARE(status.problems(), DeviceStatus::DeviceProblems(Problem::ongoingCall));
    }

    void reachability_data() {
        QTest::addColumn<DeviceStatus::Connection>("connection");
        QTest::addColumn<bool>("blocked");
        QTest::addColumn<QString>("line");
        QTest::newRow("wifi") << DeviceStatus::Connection::wifi << false << "*** Reachability changed: WiFi";
        QTest::newRow("cellular") << DeviceStatus::Connection::cellular << false
                                  << "*** Reachability changed: Cellular";
        QTest::newRow("unavailable") << DeviceStatus::Connection::unavailable << true
                                     << "*** Reachability changed: No Connection";
        // Both unavailable and none block, but they log different words: "No Connection" and
        // "unavailable".
        QTest::newRow("none") << DeviceStatus::Connection::none << true << "*** Reachability changed: unavailable";
    }
    void reachability() {
        QFETCH(DeviceStatus::Connection, connection);
        QFETCH(bool, blocked);
        QFETCH(QString, line);
        DeviceStatus status(std::make_shared<CallObserver>(), false);
        // Every row starts from unavailable, and the reported change, even one to the same value,
        // must add exactly one log line.
        status.reachabilityChanged(DeviceStatus::Connection::unavailable);
        const auto before = Log::shared().entries().size();
        status.reachabilityChanged(connection);
        QCOMPARE(Log::shared().entries().size(), before + 1);
        QCOMPARE(lastLogLine(), line);
        QCOMPARE(status.problems().testFlag(Problem::noConnection), blocked);
    }

    void readerCallbacksPublishOnTheMainThread() {
        DeviceStatus status(std::make_shared<CallObserver>(), false);
        QSignalSpy willChange(&status, &DeviceStatus::problemsWillChange);
        QSignalSpy changed(&status, &DeviceStatus::problemsChanged);
        // The log line is written at once and names the status by its address; the problem signals
        // come afterwards, which is why their count is awaited.
        status.deviceDidDisconnect();
        QVERIFY(lastLogLine().startsWith(QStringLiteral("*** triPOS deviceDidDisconnect: <QM::DeviceStatus: 0x")));
        status.deviceDidDisconnect();
        // Two disconnects give two problemsChanged and two problemsWillChange signals, one pair
        // per callback, though the second finds the flag already set.
        QTRY_COMPARE_WITH_TIMEOUT(changed.size(), 2, Test::eventTimeoutMs);
        QCOMPARE(willChange.size(), 2);
        QVERIFY(status.problems().testFlag(Problem::readerDisconnected));
        status.deviceDidConnect(std::nullopt, std::nullopt, std::nullopt);
        // An absent description is logged as nil, a present one quoted inside Optional(...).
        QCOMPARE(lastLogLine(), QStringLiteral("*** triPOS deviceDidConnect: nil"));
        QTRY_VERIFY_WITH_TIMEOUT(!status.problems().testFlag(Problem::readerDisconnected), Test::eventTimeoutMs);
        status.deviceDidConnect(QStringLiteral("Lane/3000"), std::nullopt, std::nullopt);
        QCOMPARE(lastLogLine(), QStringLiteral("*** triPOS deviceDidConnect: Optional(\"Lane/3000\")"));
    }

    // The reader names itself: its description reaches the log quoted, escaped and cut.
    void readerDescriptionCannotForgeLines_data() {
        QTest::addColumn<QString>("value");
        for (const auto& hostile : Test::hostileTexts()) QTest::newRow(hostile.name) << hostile.value;
    }
    void readerDescriptionCannotForgeLines() {
        QFETCH(QString, value);
        DeviceStatus status(std::make_shared<CallObserver>(), false);
        status.deviceDidConnect(value, std::nullopt, std::nullopt);
        // hostileLineFault gives an empty text when the line passes with 300 as its bound;
        // otherwise the failure message shows the line's first 300 characters.
        QVERIFY2(Test::hostileLineFault(lastLogLine(), 300).isEmpty(), qPrintable(lastLogLine().left(300)));
        QTRY_VERIFY_WITH_TIMEOUT(!status.problems().testFlag(Problem::readerDisconnected), Test::eventTimeoutMs);
    }
};

QTEST_GUILESS_MAIN(DeviceStatusTest)
#include "DeviceStatusTest.moc"
