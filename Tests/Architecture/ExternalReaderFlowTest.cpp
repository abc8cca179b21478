#include <QtTest>

#include "Architecture/FlowFixture.h"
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

ReaderSDK::ReaderSimulator& simulator() { return Test::readerSimulator(); }

std::shared_ptr<TriPOS> realTriPOS(Flow& flow, const QString& libraryPath) {
    TriPOS::Options options;
    options.libraryPath = libraryPath;
    options.clock = flow.clock;
    options.deviceDidConnect = [](std::optional<QString>) {};
    options.deviceDidDisconnect = [] {};
    auto triPOS = std::make_shared<TriPOS>(Mode::release(), ProcessorAnalytics{}, options);
    flow.store->environment().triPOS = TriPOSClient::live(triPOS);
    return triPOS;
}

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
    if (!flow.waitForOtherThreads([&] { return flow.count<Actions::PrepareTapToPay>() == 1; })) return false;
    for (int i = 0; i < 20 && flow.count<Actions::LoadingFinished>() == 0; ++i) {
        flow.clock->advance(std::chrono::milliseconds(100));
        QCoreApplication::processEvents();
    }
    return flow.count<Actions::LoadingFinished>() == 1;
}

} // namespace

class ExternalReaderFlowTest : public QObject {
    Q_OBJECT
private slots:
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

        QList<PreparationEvent> events;
        for (const Action& action : flow.actions)
            if (const auto* received = std::get_if<Actions::ReceiveTapToPayPreparationEvent>(&action))
                events << received->event;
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
        QCOMPARE(std::get<Resource::SyncTransaction>(syncs[0].value).request.transactionID,
                 sale->result.value().transactionID);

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
        ReaderScript script = simulator().script();
        script.sale = ReaderScript::Sale::silent;
        simulator().setScript(script);

        flow.send(Actions::PaymentAmountInput{amount("10.00")});
        flow.send(Actions::StartTransaction{});
        QVERIFY(flow.waitForOtherThreads([&] { return simulator().lastSaleRequest().has_value(); }));
        QCOMPARE(flow.count<Actions::PerformSaleComplete>(), 0);
        flow.clock->advance(std::chrono::seconds(180));
        QVERIFY(flow.waitForOtherThreads([&] { return flow.count<Actions::TransactionComplete>() == 1; }));
        QVERIFY(flow.last<Actions::PerformSaleComplete>()->result.error().isOutcomeUnknown());
        QCOMPARE(flow.state().postsaleState->failure, Postsale::State::Failure::outcomeUnknown);
        QVERIFY(flow.backend->requestsTo(ResourceID::syncTransaction).isEmpty());
        flow.send(Actions::CloseTapToPay{DismissalReason::userInitiated});
    }

    void withoutTheReaderSDK() {
        Flow flow;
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

QTEST_GUILESS_MAIN(ExternalReaderFlowTest)
#include "ExternalReaderFlowTest.moc"
