/*
 * Runs the Tap to Pay flow of an external-reader merchant end to end, with a real TriPOS processor
 * driving the simulated reader library. Each test builds a Flow, then realTriPOS replaces the
 * flow's scripted TriPOS client with a live one. answerCharge queues the backend's answers, and
 * the test sends actions to the store, waiting on the reader's threads where needed. init resets
 * the simulator before every test. Tests that check the log take an index into the shared log
 * first, so that linesNamingTheSale and hasLine only look at what came after it.
 */
#include <QtTest>

#include "Architecture/FlowFixture.h"
#include "Core/Log.h"
#include "Harness/ReaderSimulator.h"
#include "Processors/TriPOS/TriPOS.h"

// The Tap to Pay flow of an external-reader merchant, end to end: the real back
// end over the reader SDK stand-in, the simulated reader's preparation, the
// test backend.
using namespace QM;
using namespace QM::Architecture;
using namespace QM::DomainTest;
using ReaderSDK::ReaderScript;

namespace {

// Every helper and assertion reaches the simulator through Test::readerSimulator(). init's reset
// and each test's script therefore act on the same object the checks read.
ReaderSDK::ReaderSimulator& simulator() { return Test::readerSimulator(); }

// Writes a live client into the store's environment after the store exists, so it must run before
// Start is sent. A saleTimeout of nullopt leaves TriPOS's own time-out in place; the late-answer
// test passes 2 s. The connect and disconnect callbacks do nothing.
std::shared_ptr<TriPOS> realTriPOS(Flow& flow, const QString& libraryPath,
                                   std::optional<std::chrono::milliseconds> saleTimeout = std::nullopt) {
    TriPOS::Options options;
    options.libraryPath = libraryPath;
    options.clock = flow.clock;
    options.saleTimeout = saleTimeout;
    options.deviceDidConnect = [](std::optional<QString>) {};
    options.deviceDidDisconnect = [] {};
    auto triPOS = std::make_shared<TriPOS>(Mode::release(), ProcessorAnalytics{}, options);
    flow.store->environment().triPOS = TriPOSClient::live(triPOS);
    return triPOS;
}

// Queues the answers for the charge. The WorldPay login carries account 1047263 and terminal
// profile P-1 into the reader's host configuration. Reference 4711 and ticket 815 come back as the
// strings "4711" and "815" in the sale request.
void answerCharge(Flow& flow) {
    flow.backend->answer(ResourceID::createTransaction,
                         Backend::envelope(QJsonObject{
                             {"uuid", Backend::transactionUuid()}, {"referenceNumber", 4711}, {"ticketNumber", 815}}));
    flow.backend->answer(ResourceID::syncTransaction, Backend::envelope(Backend::transaction("10.00")));
    flow.answerLogin(Backend::login(Backend::enabled(Backend::worldPayCredential())));
}

// Logs in, starts the reader and runs its preparation up to the charge screen.
bool reachCharge(Flow& flow) {
    flow.send(Actions::Start{});
    // PrepareTapToPay is sent from the reader's start, which runs on another thread, so the event
    // loop has to run until it arrives.
    if (!flow.waitForOtherThreads([&] { return flow.count<Actions::PrepareTapToPay>() == 1; })) return false;
    // Up to 20 steps of 100 ms each, which is 2 s of test-clock time. Events are processed after
    // every step so the preparation's timed steps can finish. Success needs exactly one
    // LoadingFinished.
    for (int i = 0; i < 20 && flow.count<Actions::LoadingFinished>() == 0; ++i) {
        flow.clock->advance(std::chrono::milliseconds(100));
        QCoreApplication::processEvents();
    }
    return flow.count<Actions::LoadingFinished>() == 1;
}

// The lines logged since `from` that name the sale by its backend uuid.
QStringList linesNamingTheSale(qsizetype from) {
    QStringList lines;
    // mid(from) skips everything logged before the caller's index. The matching lines keep their
    // log order, so callers can check them by position.
    for (const auto& entry : Log::shared().entries().mid(from))
        if (entry.line.contains(Backend::transactionUuid())) lines << entry.line;
    return lines;
}

// Matches substrings from the same index. It serves as a wait condition until a line that arrives
// on the reader's thread has been logged.
bool hasLine(qsizetype from, const QString& part) {
    for (const auto& entry : Log::shared().entries().mid(from))
        if (entry.line.contains(part)) return true;
    return false;
}

// How the reader answers after the sale's time-out, and what the backend does with an approval.
enum class LateAnswer { recorded, notRecorded, repeated, declined, error };

} // namespace

// Lets QTest::addColumn<LateAnswer> and QFETCH carry the enum as row data.
Q_DECLARE_METATYPE(LateAnswer)

class ExternalReaderFlowTest : public QObject {
    Q_OBJECT
private slots:
    // Runs before each test. The 5 ms delays keep the simulated reader fast, and tests that change
    // the script start from script() so they keep these delays.
    void init() {
        simulator().reset();
        ReaderScript script;
        script.initializationDelay = std::chrono::milliseconds(5);
        script.saleDelay = std::chrono::milliseconds(5);
        simulator().setScript(script);
    }

    void chargeThroughTheExternalReader() {
        Flow flow;
        auto triPOS = realTriPOS(flow, QStringLiteral(QM_READER_SDK_PATH));
        answerCharge(flow);

        QVERIFY(reachCharge(flow));
        QVERIFY(flow.last<Actions::ReceiveProcessor>()->result.isSuccess());
        const auto host = simulator().lastConfiguration()->hostConfiguration();
        QCOMPARE(host.accountId, QStringLiteral("1047263"));
        QCOMPARE(host.value(QStringLiteral("terminalProfileId")).toString(), QStringLiteral("P-1"));

        // Collects every preparation event the store received, in order, from the recorded
        // actions.
        QList<PreparationEvent> events;
        for (const Action& action : flow.actions)
            if (const auto* received = std::get_if<Actions::ReceiveTapToPayPreparationEvent>(&action))
                events << received->event;
        // Expects notReady, then progress 0, 10, …, 100 (11 events), then ready: 13 in all.
        QList<PreparationEvent> expected{PreparationEvent::notReady()};
        for (int percent = 0; percent <= 100; percent += 10) expected << PreparationEvent::progress(percent);
        expected << PreparationEvent::ready();
        QCOMPARE(events, expected);

        flow.send(Actions::PaymentAmountInput{amount("10.00")});
        flow.send(Actions::StartTransaction{});
        QVERIFY(flow.waitForOtherThreads([&] { return flow.count<Actions::TransactionComplete>() == 1; }));
        const auto sale = flow.last<Actions::PerformSaleComplete>();
        QVERIFY(sale && sale->result.isSuccess());
        QCOMPARE(simulator().lastSaleRequest()->ticketNumber, QStringLiteral("815"));
        QCOMPARE(simulator().lastSaleRequest()->referenceNumber, QStringLiteral("4711"));
        QVERIFY(flow.last<Actions::TransactionComplete>()->result.isSuccess());
        // The backend learns the processor's id for the sale.
        const auto syncs = flow.backend->requestsTo(ResourceID::syncTransaction);
        QCOMPARE(syncs.size(), 1);
        // The sync must carry the same transaction id that the sale result reported.
        QCOMPARE(std::get<Resource::SyncTransaction>(syncs[0].value).request.transactionID,
                 sale->result.value().transactionID);

        // Closing has to deinitialize the reader once and leave no delegate registered with it.
        flow.send(Actions::CloseTapToPay{DismissalReason::userInitiated});
        QCOMPARE(simulator().deinitializeCount(), 1);
        QCOMPARE(simulator().delegateCount(), 0);
    }

    // A reader that never answers the sale does not leave the charge spinning: at the sale's
    // time-out the charge ends on "Payment Status Unknown", which leads to the payments.
    void silentReaderEndsAsUnknown() {
        Flow flow;
        auto triPOS = realTriPOS(flow, QStringLiteral(QM_READER_SDK_PATH));
        answerCharge(flow);
        QVERIFY(reachCharge(flow));
        // The script changes only after reachCharge, so preparation runs on the defaults set in
        // init.
        ReaderScript script = simulator().script();
        script.sale = ReaderScript::Sale::silent;
        simulator().setScript(script);

        flow.send(Actions::PaymentAmountInput{amount("10.00")});
        flow.send(Actions::StartTransaction{});
        QVERIFY(flow.waitForOtherThreads([&] { return simulator().lastSaleRequest().has_value(); }));
        QCOMPARE(flow.count<Actions::PerformSaleComplete>(), 0);
        // 180 s of test clock goes past the time-out that TriPOS uses when realTriPOS sets none.
        // The sale then ends with outcome unknown, and no sync is sent (asserted below).
        flow.clock->advance(std::chrono::seconds(180));
        QVERIFY(flow.waitForOtherThreads([&] { return flow.count<Actions::TransactionComplete>() == 1; }));
        QVERIFY(flow.last<Actions::PerformSaleComplete>()->result.error().isOutcomeUnknown());
        QCOMPARE(flow.state().postsaleState->failure, Postsale::State::Failure::outcomeUnknown);
        QVERIFY(flow.backend->requestsTo(ResourceID::syncTransaction).isEmpty());
        flow.send(Actions::CloseTapToPay{DismissalReason::userInitiated});
    }

    void readerAnswerAfterTheTimeOut_data() {
        QTest::addColumn<LateAnswer>("answer");
        QTest::addColumn<bool>("flowGone");
        QTest::addColumn<QStringList>("named");
        // The time-out leaves the outcome unknown: its line names the sale first.
        const QString timedOut = QStringLiteral("did not answer the sale within 2 s, outcome unknown");
        const QString late = QStringLiteral("Late reader");
        const QString recorded = QStringLiteral("Late approved sale recorded");
        const QString unrecorded = QStringLiteral("Approved sale not recorded");
        // A row holds the late answer, whether the store is destroyed before the time-out, and the
        // fragments that the lines naming the sale must contain, in order.
        QTest::newRow("approved, recorded") << LateAnswer::recorded << false << QStringList{timedOut, late, recorded};
        QTest::newRow("approved, not recorded")
            << LateAnswer::notRecorded << false << QStringList{timedOut, late, unrecorded};
        QTest::newRow("approved twice") << LateAnswer::repeated << false << QStringList{timedOut, late, recorded};
        QTest::newRow("declined") << LateAnswer::declined << false << QStringList{timedOut, late + " answer"};
        QTest::newRow("error") << LateAnswer::error << false
                               << QStringList{timedOut, QStringLiteral("Sale failed due to error"), late + " answer"};
        const QString unknown = QStringLiteral("Sale outcome unknown");
        // With the flow gone, a "Sale outcome unknown" line follows the time-out line, because no
        // charge screen exists to show it.
        QTest::newRow("flow gone, approved")
            << LateAnswer::recorded << true << QStringList{timedOut, unknown, late, recorded};
        QTest::newRow("flow gone, declined")
            << LateAnswer::declined << true << QStringList{timedOut, unknown, late + " answer"};
    }
    // The reader answers after the sale's time-out, which showed "Payment Status Unknown" (or found
    // the flow gone): the card may be charged, so an approval is synced once, and each answer is
    // named in the log by the sale's uuid, an approval with the reader's transaction id too.
    void readerAnswerAfterTheTimeOut() {
        QFETCH(LateAnswer, answer);
        QFETCH(bool, flowGone);
        QFETCH(QStringList, named);
        Flow flow;
        auto triPOS = realTriPOS(flow, QStringLiteral(QM_READER_SDK_PATH), std::chrono::seconds(2));
        answerCharge(flow);
        // The sync answers 500, so the approval reaches the backend but is not recorded.
        if (answer == LateAnswer::notRecorded)
            flow.backend->answer(ResourceID::syncTransaction, Backend::failed(500), 500);
        QVERIFY(reachCharge(flow));
        ReaderScript script = simulator().script();
        // holdSale keeps the reader's answer back until answerHeldSale, so it arrives after the
        // time-out. repeatCallbacks makes the reader deliver its callback twice.
        script.holdSale = true;
        script.repeatCallbacks = answer == LateAnswer::repeated;
        if (answer == LateAnswer::declined) script.sale = ReaderScript::Sale::decline;
        if (answer == LateAnswer::error) script.sale = ReaderScript::Sale::error;
        simulator().setScript(script);

        flow.send(Actions::PaymentAmountInput{amount("10.00")});
        flow.send(Actions::StartTransaction{});
        QVERIFY(flow.waitForOtherThreads([&] { return simulator().lastSaleRequest().has_value(); }));
        // Taken after the sale request, so only the time-out and the late answer's lines get
        // compared.
        const auto logged = Log::shared().entries().size();
        // The weak pointer shows that resetting flow.store really destroyed the store, so the late
        // answer finds no flow.
        std::weak_ptr<TapToPayStore> store = flow.store;
        if (flowGone) flow.store.reset();
        QVERIFY(store.expired() == flowGone);
        // 2000 ms equals the 2 s sale time-out passed to realTriPOS above.
        flow.clock->advance(std::chrono::milliseconds(2000));
        if (!flowGone) {
            QVERIFY(flow.waitForOtherThreads([&] { return flow.count<Actions::TransactionComplete>() == 1; }));
            QCOMPARE(flow.state().postsaleState->failure, Postsale::State::Failure::outcomeUnknown);
        }
        QVERIFY(simulator().answerHeldSale());
        const QString last = named.last();
        // The late answer arrives on the reader's thread. Waiting for the row's last fragment
        // makes sure every expected line has been logged.
        QVERIFY(flow.waitForOtherThreads([&] { return hasLine(logged, last); }));
        // For a repeated answer, the second callback must be handled and logged as ignored before
        // lines and syncs are counted. Otherwise a second sync could appear after the checks.
        if (answer == LateAnswer::repeated)
            QVERIFY(flow.waitForOtherThreads([&] { return hasLine(logged, QStringLiteral("Ignored a late reader")); }));
        const auto lines = linesNamingTheSale(logged);
        // An exact count means no other line names the sale. For "approved, recorded" that is
        // three lines: timed out, late reader, recorded.
        QCOMPARE(lines.size(), named.size());
        for (qsizetype i = 0; i < named.size(); ++i) QVERIFY2(lines[i].contains(named[i]), qPrintable(lines[i]));
        // recorded, notRecorded and repeated all count as approvals. notRecorded still sends one
        // sync, which fails, and repeated sends only one.
        const bool approval = answer != LateAnswer::declined && answer != LateAnswer::error;
        const auto syncs = flow.backend->requestsTo(ResourceID::syncTransaction);
        QCOMPARE(syncs.size(), approval ? 1 : 0);
        if (approval) {
            const QString id = std::get<Resource::SyncTransaction>(syncs[0].value).request.transactionID;
            QVERIFY(!id.isEmpty());
            // For an approval, the last two lines name the sale ("Late reader" and recorded or not
            // recorded), and both must also carry the reader's transaction id that was synced.
            QVERIFY2(lines[lines.size() - 2].contains(id), qPrintable(lines[lines.size() - 2]));
            QVERIFY2(lines.last().contains(id), qPrintable(lines.last()));
        }
        if (!flowGone) {
            QCOMPARE(flow.count<Actions::TransactionComplete>(), 1);
            flow.send(Actions::CloseTapToPay{DismissalReason::userInitiated});
        }
    }

    void withoutTheReaderSDK() {
        Flow flow;
        // A library path that does not exist makes TriPOS fail at start. The processor result then
        // carries the "not installed" description, no preparation is sent and the simulator is
        // never initialized.
        realTriPOS(flow, QStringLiteral("/nonexistent/libQMReaderSDK.so"));
        answerCharge(flow);
        flow.send(Actions::Start{});
        QVERIFY(flow.waitForOtherThreads([&] { return flow.count<Actions::ReceiveProcessor>() == 1; }));
        const auto received = flow.last<Actions::ReceiveProcessor>();
        QVERIFY(!received->result.isSuccess());
        const UnderlyingError* error = received->result.error().processorError()->underlyingError();
        QVERIFY(error);
        QCOMPARE(error->localizedDescription, QStringLiteral("The card reader software is not installed in this app."));
        QCOMPARE(flow.count<Actions::PrepareTapToPay>(), 0);
        QCOMPARE(simulator().initializeCount(), 0);
    }
};

// Runs the tests on a QCoreApplication without a GUI. Its event loop is what processEvents and
// qWaitFor drive.
QTEST_GUILESS_MAIN(ExternalReaderFlowTest)
#include "ExternalReaderFlowTest.moc"
