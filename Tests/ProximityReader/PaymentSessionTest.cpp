/*
 * Tests payment-card preparation as a session and a reader drive it on a test clock that moves
 * only when the test advances it. ScriptedReader lets each preparation run its full course and
 * then swaps in the next scripted failure, so one failure costs one whole run of progress events.
 * The tests drain preparation streams with collect or a hand-written consumer, drive them with
 * runToEnd, and compare the result against copies of oneRun. Log lines and internal error reports
 * are then checked against what each failure should leave behind.
 */
#include <QtTest>

#include "Core/Clock.h"
#include "Core/Log.h"
#include "ProximityReader/PaymentSession/PaymentSession.h"

#include "Harness/AwaitTask.h"

using namespace QM;
using namespace QM::ProximityReader;
using QM::Test::awaitTask;

namespace {

// A reader whose preparations fail as scripted, in order, then succeed.
class ScriptedReader : public PaymentCardReader {
public:
    ScriptedReader(std::shared_ptr<Clock> clock, std::vector<ReaderFailure> failures)
        : PaymentCardReader(QStringLiteral("scripted"), {}, std::move(clock)), failures_(std::move(failures)) {}

    // The base preparation runs first, so its progress waits and updates happen for a failing
    // attempt too. Only the result is replaced, by the oldest failure left; once the list is empty
    // every later call returns the base result unchanged.
    QCoro::Task<PrepareResult> prepare(QString token, UpdateHandler handler,
                                       std::shared_ptr<Lifetime> lifetime) override {
        auto result = co_await PaymentCardReader::prepare(token, handler, lifetime);
        if (failures_.empty()) co_return result;
        const ReaderFailure failure = failures_.front();
        failures_.erase(failures_.begin());
        co_return PrepareResult::failure(failure);
    }

private:
    std::vector<ReaderFailure> failures_;
};

// Drains the stream until next() yields no value, keeping every event in arrival order.
QCoro::Task<QList<PreparationEvent>> collect(AsyncStream<PreparationEvent> stream) {
    QList<PreparationEvent> events;
    while (auto event = co_await stream.next()) events << *event;
    co_return events;
}

// Runs the clock until the task is done; the reader only waits on the clock.
template <class T>
T runToEnd(QCoro::Task<T>& task, TestClock& clock) {
    // Caps the run at 100 steps of 100 ms, ten seconds of test time, so a stream that never ends
    // stops here instead of looping forever.
    for (int i = 0; i < 100 && !task.isReady(); ++i) clock.advance(std::chrono::milliseconds(100));
    return awaitTask(task);
}

// One preparation as the session reports it: notReady, then progress 0, 10, … 100, which is 1 + 11
// = 12 events. The counts of 12 and 13 below are built from this.
QList<PreparationEvent> oneRun() {
    QList<PreparationEvent> events{PreparationEvent::notReady()};
    for (int percent = 0; percent <= 100; percent += 10) events << PreparationEvent::progress(percent);
    return events;
}

// Starts at `from` so lines logged by earlier tests are skipped; returns -1 when no entry from
// there on matches exactly.
qsizetype indexOfLine(const QList<Log::Entry>& entries, qsizetype from, const QString& line) {
    for (qsizetype i = from; i < entries.size(); ++i)
        if (entries[i].line == line) return i;
    return -1;
}

} // namespace

class PaymentSessionTest : public QObject {
    Q_OBJECT
private slots:
    // Calling prepare sends nullopt and 0 at once; each further step of 10 waits on a single 100
    // ms sleep, hence no change at 99 ms and the next percent at 100 ms.
    void preparationReportsEachStepAfterOneWait() {
        auto clock = std::make_shared<TestClock>();
        PaymentCardReader reader(QStringLiteral("r"), PaymentCardReader::flowPreparationFailures(), clock);
        QList<std::optional<int>> updates;
        auto task = reader.prepare(QStringLiteral("t"), [&](std::optional<int> value) { updates << value; });
        QCOMPARE(updates, (QList<std::optional<int>>{std::nullopt, 0}));
        for (int percent = 10; percent <= 100; percent += 10) {
            // Exactly one sleeper at a time shows the steps run one after another, never all
            // scheduled together.
            QCOMPARE(clock->pendingSleepers(), std::size_t(1));
            clock->advance(std::chrono::milliseconds(99));
            QCOMPARE(updates.last(), std::optional<int>(percent - 10));
            clock->advance(std::chrono::milliseconds(1));
            QCOMPARE(updates.last(), std::optional<int>(percent));
        }
        // 2 immediate updates plus 10 timed ones (10 through 100) gives 12.
        QCOMPARE(updates.size(), 12);
        auto result = awaitTask(task);
        QVERIFY(result.isSuccess());

        // Without a handler the session comes at once; every session is new and scripted alike.
        auto direct = awaitTask(reader.prepare(QStringLiteral("t"), {}));
        QVERIFY(direct.isSuccess());
        // The ids differ, so each prepare call creates a new session instead of handing back a
        // stored one.
        QVERIFY(direct.value()->id() != result.value()->id());
        const std::vector<PaymentCardReaderSession::Payload> script{
            PaymentCardReaderSession::Event::readyForTap, PaymentCardReaderSession::Event::cardDetected,
            PaymentCardReaderSession::Event::removeCard, PaymentCardReaderSession::Event::completed};
        QCOMPARE(direct.value()->payloadSequences, std::vector<std::vector<PaymentCardReaderSession::Payload>>{script});
        QCOMPARE(result.value()->payloadSequences, direct.value()->payloadSequences);
    }

    // The ready event must come only after the session is stored, so a consumer that checks at
    // that moment already sees it.
    void streamEndsWithReadyAfterTheSessionIsStored() {
        auto clock = std::make_shared<TestClock>();
        auto session = std::make_shared<PaymentSession>(std::make_shared<PaymentCardReader>(
            QStringLiteral("r"), PaymentCardReader::flowPreparationFailures(), clock));
        QVERIFY(!session->session());

        auto stream = session->preparationEvents();
        bool sessionSetAtReady = false;
        // Arguments, not captures: the coroutine outlives the lambda object.
        auto consumer = [](AsyncStream<PreparationEvent> events, std::shared_ptr<PaymentSession> owner,
                           bool& setAtReady) -> QCoro::Task<QList<PreparationEvent>> {
            QList<PreparationEvent> received;
            while (auto event = co_await events.next()) {
                // The check is made while the ready event is being handled, before the stream
                // ends, which is what proves the order.
                if (*event == PreparationEvent::ready()) setAtReady = owner->session() != nullptr;
                received << *event;
            }
            co_return received;
        }(stream, session, sessionSetAtReady);
        // Awaiting here, while `stream`, `session` and the flag are all still alive, keeps the
        // reference parameter valid for the coroutine's whole life.
        const auto events = runToEnd(consumer, *clock);
        QCOMPARE(events, oneRun() << PreparationEvent::ready());
        QVERIFY(sessionSetAtReady);

        // A second stream is a second preparation whose session replaces the first.
        const auto first = session->session();
        auto again = collect(session->preparationEvents());
        // 13 is one full run (12) plus ready.
        QCOMPARE(runToEnd(again, *clock).size(), 13);
        QVERIFY(session->session() != first);
    }

    // One scripted accountNotLinked failure: the session links the account and prepares again, so
    // two full runs come before ready.
    void linkingAfterAccountNotLinked() {
        auto clock = std::make_shared<TestClock>();
        auto reader = std::make_shared<ScriptedReader>(
            clock, std::vector<ReaderFailure>{PaymentCardReaderError(PaymentCardReaderError::Case::accountNotLinked)});
        auto session = std::make_shared<PaymentSession>(reader);
        const auto logStart = Log::shared().entries().size();

        auto task = collect(session->preparationEvents());
        const auto events = runToEnd(task, *clock);
        QCOMPARE(events, oneRun() << oneRun() << PreparationEvent::ready());
        QVERIFY(session->session());
        QVERIFY(indexOfLine(Log::shared().entries(), logStart, QStringLiteral("*** Linking account.")) >= 0);
    }

    // `line` is the line the single internal error report is expected to carry. A reader error
    // ends the stream with an error event, while any other error ends it with no event of its own.
    // The rows after linking have two failures, so they span two runs.
    void failuresEndTheStream_data() {
        QTest::addColumn<QList<ReaderFailure>>("failures");
        QTest::addColumn<bool>("expectsErrorEvent");
        QTest::addColumn<QString>("logLine");
        QTest::addColumn<int>("line");
        const PaymentCardReaderError notLinked(PaymentCardReaderError::Case::accountNotLinked);
        const PaymentCardReaderError model(PaymentCardReaderError::Case::modelNotSupported);
        const UnexpectedReaderError other{QStringLiteral("socket closed")};
        QTest::newRow("reader error") << QList<ReaderFailure>{model} << true
                                      << "*** Preparation failed: modelNotSupported" << 205;
        QTest::newRow("other error") << QList<ReaderFailure>{other} << false
                                     << "Reader received other error: \"socket closed\"" << 210;
        QTest::newRow("reader error after linking")
            << QList<ReaderFailure>{notLinked, model} << true << "*** Preparation failed: modelNotSupported" << 197;
        QTest::newRow("other error after linking") << QList<ReaderFailure>{notLinked, other} << false
                                                   << "Inner reader received other error: \"socket closed\"" << 201;
    }

    void failuresEndTheStream() {
        QFETCH(QList<ReaderFailure>, failures);
        QFETCH(bool, expectsErrorEvent);
        QFETCH(QString, logLine);
        QFETCH(int, line);
        auto clock = std::make_shared<TestClock>();
        auto reader =
            std::make_shared<ScriptedReader>(clock, std::vector<ReaderFailure>(failures.begin(), failures.end()));
        QList<InternalErrorReport> reports;
        ProcessorAnalytics analytics;
        analytics.internalError = [&](const InternalErrorReport& report) { reports << report; };
        auto session = std::make_shared<PaymentSession>(reader, analytics);
        const auto logStart = Log::shared().entries().size();

        auto task = collect(session->preparationEvents());
        const auto events = runToEnd(task, *clock);

        QVERIFY(!events.contains(PreparationEvent::ready()));
        QCOMPARE(events.last() == PreparationEvent::error(PaymentCardReaderError::Case::modelNotSupported),
                 expectsErrorEvent);
        // Each scripted failure used up a full run of 12 events, and the error event adds one
        // more. For example, "reader error after linking" gives 12 × 2 + 1 = 25.
        QCOMPARE(events.size(), 12 * failures.size() + (expectsErrorEvent ? 1 : 0));
        const auto entries = Log::shared().entries();
        const auto at = indexOfLine(entries, logStart, logLine);
        QVERIFY2(at >= 0, qPrintable(logLine));
        QCOMPARE(entries[at].severity, Log::Severity::error);
        QCOMPARE(reports.size(), 1);
        QCOMPARE(reports[0].file, QStringLiteral("Sources/ProximityReader/PaymentSession"));
        QCOMPARE(reports[0].line, line);
        // A failed preparation must not leave a session behind.
        QVERIFY(!session->session());
    }

    void equality() {
        using E = PaymentCardReaderError;
        QCOMPARE(E::deviceBanned(std::nullopt), E::deviceBanned(std::nullopt));
        // deviceBanned compares its optional date, so a missing date and a present one differ.
        QVERIFY(E::deviceBanned(std::nullopt) != E::deviceBanned(QDateTime::currentDateTimeUtc()));
        // An empty string and no string are different payloads for prepareFailed.
        QVERIFY(E::prepareFailed(QString()) != E::prepareFailed(std::nullopt));
        QCOMPARE(E::prepareFailed(QStringLiteral("x")).description(), QStringLiteral("prepareFailed(\"x\")"));

        const PaymentCardReadResult a{QStringLiteral("id"), std::nullopt, QStringLiteral("one")};
        const PaymentCardReadResult b{QStringLiteral("id"), std::nullopt, QStringLiteral("two")};
        QVERIFY(a != b);
        // The two results differ only in their third field, and ReadResult is expected to compare
        // equal anyway. That field therefore plays no part in ReadResult's equality, which
        // ReadEvent::complete also follows.
        QCOMPARE(ReadResult{a}, ReadResult{b});
        QCOMPARE(ReadEvent::complete(ReadResult{a}), ReadEvent::complete(ReadResult{b}));

        // Only the VAS cases carry their text.
        QCOMPARE(ReadError(ReadError::Case::cardReadFailed, QStringLiteral("x")),
                 ReadError(ReadError::Case::cardReadFailed));
        QVERIFY(ReadError(ReadError::Case::invalidVASMerchants, QStringLiteral("x")) !=
                ReadError(ReadError::Case::invalidVASMerchants));
        // A session-level ReadError converts into the case of the same name.
        QCOMPARE(
            ReadError(PaymentCardReaderSession::ReadError(PaymentCardReaderSession::ReadError::Case::pinNotAllowed)),
            ReadError(ReadError::Case::pinNotAllowed));
        QCOMPARE(PreparationEvent::progress(40).description(), QStringLiteral("progress(40)"));
    }
};

QTEST_GUILESS_MAIN(PaymentSessionTest)
#include "PaymentSessionTest.moc"
