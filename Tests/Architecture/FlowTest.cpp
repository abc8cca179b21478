#include <QTest>

#include <Quillmark/Notifications.h>

#include "Architecture/Analytics/Analytics.h"
#include "Core/Log.h"
#include "FlowFixture.h"

using namespace QM;
using namespace QM::DomainTest;

Q_DECLARE_METATYPE(QJsonObject)
Q_DECLARE_METATYPE(QM::Navigation)
Q_DECLARE_METATYPE(QM::DismissalReason)
Q_DECLARE_METATYPE(QM::Postsale::State::Failure)

namespace {

using ServerRequest = Test::TestServer::Request;
using Reply = Test::TestServer::Reply;

// Counts the notifications posted under one name while it lives.
struct NotificationCounter {
    explicit NotificationCounter(const QString& name)
        : subscription(NotificationCenter::defaultCenter().addObserver(name, [this](const Notification& n) {
              ++count;
              userInfo = n.userInfo;
          })) {}
    int count = 0;
    QVariantMap userInfo;
    Subscription subscription;
};

QList<ServerRequest> requests(const Flow& flow, const QString& method, const QString& path) {
    QList<ServerRequest> found;
    for (const auto& r : flow.server.requests()) {
        if (r.method == method && r.path == QStringLiteral("/ttp/v3/") + path) found << r;
    }
    return found;
}

void answerSale(Flow& flow, int syncStatus = 200) {
    flow.answer("POST", "transactions", Backend::envelope(Backend::created()));
    flow.answer("PUT", "transactions/" + Backend::transactionUuid(),
                syncStatus == 200 ? Backend::envelope(Backend::transaction("10.83")) : Backend::failed(syncStatus),
                syncStatus);
}

// A 10.00 sale that the processor approves and the backend fails to record.
bool approveWithoutRecord(Flow& flow) {
    if (!flow.reachPresale()) return false;
    answerSale(flow, 500);
    flow.send(Actions::PaymentAmountInput{amount("10.00")});
    flow.send(Actions::StartTransaction{});
    return flow.waitUntil([&] { return flow.count<Actions::TransactionComplete>() == 1; });
}

// Starts a keyed charge of `total` with a typed card.
void startKeyedCharge(Flow& flow, const char* total) {
    flow.send(Actions::PaymentAmountInput{amount(total)});
    flow.send(Actions::StartManualCardProcessor{{QStringLiteral("4111111111114242"), QStringLiteral("Jane Payer"),
                                                 "12/27", QStringLiteral("987"), QStringLiteral("94107")}});
    flow.send(Actions::SetCardRef{QStringLiteral("CARDREF-1")});
    flow.send(Actions::SetKountSessionID{QStringLiteral("KOUNT-1")});
    flow.send(Actions::SetTransactionType{TransactionType::manualCardEntry});
    flow.send(Actions::StartTransaction{});
}

APIError declined() {
    return APIError::processor(ProcessorError::transactionDeclined(ProcessorResponseCode::fiserv(
        FiservResponseCode::declinedInsufficientFunds, QStringLiteral("Insufficient funds"))));
}

} // namespace

// The Tap to Pay flow end to end over the local backend, a test clock and scripted processors.
class FlowTest : public QObject {
    Q_OBJECT

private slots:
    // start → login → minimum loading time → processor → charge → sale → sync → postsale → reset.
    void mainRoad() {
        Flow flow;
        flow.minimumLoadingTime = 2.0;
        answerSale(flow);
        flow.answerLogin(Backend::login(Backend::enabled(), Backend::settings(false, true, "8.25")));

        flow.send(Actions::Start{});
        QCOMPARE(flow.state().navigation, Navigation::navigate({Kind::loading}));
        QVERIFY(flow.waitUntil([&] { return flow.count<Actions::ReceiveLoginPreDelay>() == 1; }));
        // The answer is held back until the minimum loading time has passed.
        QVERIFY(Log::shared().text().contains(QStringLiteral("*** TTP delayed 2.0+2.0")));
        QVERIFY(flow.state().loginState.isInitialLoading());
        QCOMPARE(flow.state().initialLoad.loadingState()->message, QStringLiteral("Logging in\u2026"));
        flow.clock->advance(std::chrono::milliseconds(1999));
        QCOMPARE(flow.count<Actions::ReceiveLoginPostDelay>(), 0);
        flow.clock->advance(std::chrono::milliseconds(1));
        QVERIFY(flow.waitUntil([&] { return flow.count<Actions::LoadingFinished>() == 1; }));
        QCOMPARE(flow.fiserv->setupCalls, 1);
        QCOMPARE(flow.fiserv->prepareCalls, 1);
        QCOMPARE(flow.state().navigation, Navigation::navigate({Kind::presale}));
        QVERIFY(flow.state().initialLoad.isFinished());
        QCOMPARE(Analytics::shared().identity()->id, QStringLiteral("42"));
        QCOMPARE(flow.state().manualCardEntrySettings()->cdeAPIKey, QStringLiteral("CDE-KEY-0123456789"));

        flow.send(Actions::PaymentAmountInput{amount("10.00")});
        flow.send(Actions::EnableSalesTaxForThisTransaction{true});
        flow.send(Actions::SetTransactionType{TransactionType::tapToPay});
        flow.send(Actions::StartTransaction{});
        QCOMPARE(flow.state().navigation, Navigation::navigate({Kind::presale, Kind::tapToPay}));
        QVERIFY(flow.waitUntil([&] { return flow.count<Actions::TransactionComplete>() == 1; }));

        const auto create = requests(flow, "POST", "transactions");
        QCOMPARE(create.size(), 1);
        QVERIFY(create[0].body.contains("\"amount\":10.83"));
        QVERIFY(create[0].body.contains("\"salesTaxAmount\":0.83"));
        QCOMPARE(flow.fiserv->saleAmounts, QList<Decimal>{Decimal::literal("10.83")});
        const auto sync = requests(flow, "PUT", "transactions/" + Backend::transactionUuid());
        QCOMPARE(sync.size(), 1);
        const auto syncBody = Flow::body(sync[0]);
        QCOMPARE(syncBody.value("transactionId").toString(), QStringLiteral("PROC-77"));
        QCOMPARE(syncBody.value("emvData").toString(), emvData());

        QCOMPARE(flow.state().navigation, Navigation::navigate({Navigation::Configuration::of(Kind::presale),
                                                                Navigation::Configuration::of(Kind::tapToPay),
                                                                Navigation::Configuration::postsale(true)}));
        QVERIFY(flow.state().postsaleState && flow.state().postsaleState->details);
        QCOMPARE(flow.state().postsaleState->details->source, TransactionDetails::Source::postsale);
        QVERIFY(flow.state().unsyncedSales.isEmpty());

        flow.send(Actions::Postsale{Postsale::Actions::TransactionDetails{TransactionDetails::Actions::Done{}}});
        QCOMPARE(flow.state().navigation, Navigation::navigate({Kind::presale}));
        QCOMPARE(flow.state().paymentAmountInput, PaymentAmount::empty());
        QCOMPARE(flow.state().postsaleState, std::nullopt);
    }

    void loginBranches_data() {
        QTest::addColumn<QJsonObject>("login");
        QTest::addColumn<Navigation>("navigation");
        QTest::addColumn<bool>("finished");
        QTest::addColumn<bool>("polls");
        const auto page = [](const char* title, const char* url) {
            return Navigation::navigate({Navigation::Configuration::webview({title, QUrl(url)})});
        };
        QTest::newRow("needs enrolment") << Backend::needsEnrollment("https://app.example.com/enrol")
                                         << page("Needs Enrollment", "https://app.example.com/enrol") << false << true;
        QTest::newRow("missing info") << Backend::login(Backend::missingInfo("https://app.example.com/info"))
                                      << page("Has Missing Info", "https://app.example.com/info") << false << true;
        QTest::newRow("pending approval")
            << Backend::login(Backend::described("MerchantPendingApprovalForTapToPay"))
            << Navigation::navigate({Kind::waitingForApprovalForTapToPay}) << true << true;
        QTest::newRow("enablement requested")
            << Backend::login(Backend::described("PaymentEnablementRequested"))
            << Navigation::navigate({Kind::waitingForPaymentEnablement}) << true << true;
        QTest::newRow("not enabled") << Backend::login(Backend::described("NotEnabled"))
                                     << Navigation::navigate({Kind::notEnabled}) << true << false;
    }
    void loginBranches() {
        QFETCH(QJsonObject, login);
        QFETCH(Navigation, navigation);
        QFETCH(bool, finished);
        QFETCH(bool, polls);
        Flow flow;
        flow.answerLogin(login);
        flow.send(Actions::Start{});
        QVERIFY(flow.waitUntil([&] { return flow.count<Actions::ReceiveLoginPostDelay>() == 1; }));
        QCOMPARE(flow.state().navigation, navigation);
        QCOMPARE(flow.state().initialLoad.isFinished(), finished);
        QCOMPARE(flow.count<Actions::SetupProcessor>(), 0);

        // A pending merchant is asked again every 3 s; the same page is not rebuilt.
        flow.clock->advance(std::chrono::milliseconds(3000));
        if (polls) {
            QVERIFY(flow.waitUntil([&] { return flow.count<Actions::ReceiveLoginPostDelay>() == 2; }));
            QCOMPARE(flow.loginReasons, (QList<LoginReason>{LoginReason::first, LoginReason::polling}));
            QCOMPARE(flow.state().navigation, navigation);
            QCOMPARE(flow.state().initialLoad.isFinished(), finished);
        } else {
            QCOMPARE(flow.loginReasons, QList<LoginReason>{LoginReason::first});
        }
    }

    void firstLaunchShowsCardEducation() {
        Flow flow(false);
        flow.answerLogin(Backend::login(Backend::enabled(), std::nullopt));
        flow.send(Actions::Start{});
        QVERIFY(flow.waitUntil([&] { return flow.count<Actions::ReceiveLoginPostDelay>() == 1; }));
        QCOMPARE(flow.state().navigation, Navigation::navigate({Kind::cardEducation}));
        flow.send(Actions::PhoneEducation{});
        flow.send(Actions::FirstTimeSetup{});
        QVERIFY(flow.waitUntil([&] { return flow.count<Actions::FirstTimeReaderReady>() == 1; }));
        QVERIFY(flow.store->environment().defaults->isPreviouslyOnboarded());
        // The set-up screen stays 5 s before the reader is ready.
        QCOMPARE(flow.count<Actions::ReaderReady>(), 0);
        flow.clock->advance(std::chrono::milliseconds(5000));
        QCOMPARE(flow.count<Actions::LoadingFinished>(), 1);
        QCOMPARE(flow.state().navigation, Navigation::navigate({Kind::presale}));
    }

    // On a device never onboarded a failed set-up shows its failure, not "Please wait" for ever;
    // its retry sets the processor up again and the flow goes on to the charge screen.
    void firstTimeSetupFailureIsShown_data() {
        QTest::addColumn<bool>("withTerminal");
        QTest::newRow("processor set-up fails") << true;
        QTest::newRow("no terminal") << false;
    }
    void firstTimeSetupFailureIsShown() {
        QFETCH(bool, withTerminal);
        Flow flow(false);
        flow.fiserv->setupResult = Result<Nothing, APIError>::failure(
            APIError::network(NetworkError{QNetworkReply::RemoteHostClosedError, QStringLiteral("Connection closed")}));
        flow.answerLogin(Backend::login(Backend::enabled(Backend::fiservCredential(), withTerminal), std::nullopt));
        flow.send(Actions::Start{});
        QVERIFY(flow.waitUntil([&] { return flow.count<Actions::ReceiveLoginPostDelay>() == 1; }));
        flow.send(Actions::PhoneEducation{});
        flow.send(Actions::FirstTimeSetup{});
        QVERIFY(flow.waitUntil([&] { return flow.count<Actions::ReceiveProcessor>() == 1 || !withTerminal; }));
        QCOMPARE(flow.state().navigation, Navigation::navigate({Kind::loading}));
        const auto* loading = flow.state().initialLoad.loadingState();
        QVERIFY(loading && loading->isFailure);
        QCOMPARE(loading->message, QStringLiteral("Setting up processor\u2026"));
        QCOMPARE(loading->retryAction, Action(Actions::SetupProcessor{}));
        if (!withTerminal) return;

        flow.fiserv->setupResult = Result<Nothing, APIError>::success({});
        flow.send(loading->retryAction);
        QVERIFY(flow.waitUntil([&] { return flow.count<Actions::FirstTimeReaderReady>() == 1; }));
        flow.clock->advance(std::chrono::milliseconds(5000));
        QVERIFY(flow.waitUntil([&] { return flow.count<Actions::LoadingFinished>() == 1; }));
        QCOMPARE(flow.state().navigation, Navigation::navigate({Kind::presale}));
        QCOMPARE(flow.fiserv->setupCalls, 2);
    }

    void loginFailures_data() {
        QTest::addColumn<int>("status");
        QTest::addColumn<bool>("closes");
        QTest::newRow("not authorized") << 401 << true;
        QTest::newRow("forbidden") << 403 << true;
        QTest::newRow("server error") << 500 << false;
    }
    void loginFailures() {
        QFETCH(int, status);
        QFETCH(bool, closes);
        Flow flow;
        NotificationCounter internalErrors(Notifications::internalError());
        flow.answer("POST", "login", Backend::failed(status), status);
        flow.send(Actions::Start{});
        QVERIFY(flow.waitUntil([&] { return flow.count<Actions::ReceiveLoginPreDelay>() == 1; }));
        if (closes) {
            QCOMPARE(flow.dismissals, QList<DismissalReason>{status == 401 ? DismissalReason::notAuthorized
                                                                           : DismissalReason::forbidden});
            QCOMPARE(internalErrors.count, 0);
            QVERIFY(flow.state().loginState.isInitialLoading());
        } else {
            QVERIFY(flow.dismissals.isEmpty());
            QCOMPARE(internalErrors.count, 1);
            QVERIFY(internalErrors.userInfo.value("location").toString().startsWith("Sources/Architecture/TapToPay/"));
            const auto* loading = flow.state().initialLoad.loadingState();
            QVERIFY(loading && loading->isFailure);
            QCOMPARE(loading->retryAction, Action(Actions::PerformLogin{LoginReason::retry}));
        }
    }

    // A merchant without a terminal sees the set-up failure instead of waiting for ever.
    void noTerminalFailsTheSetup() {
        Flow flow;
        NotificationCounter internalErrors(Notifications::internalError());
        flow.answerLogin(Backend::login(Backend::enabled(Backend::fiservCredential(), false)));
        flow.send(Actions::Start{});
        QVERIFY(flow.waitUntil([&] { return flow.count<Actions::SetupProcessor>() == 1; }));
        const auto* loading = flow.state().initialLoad.loadingState();
        QVERIFY(loading && loading->isFailure);
        QCOMPARE(loading->message, QStringLiteral("Setting up processor\u2026"));
        QCOMPARE(loading->retryAction, Action(Actions::SetupProcessor{}));
        QCOMPARE(internalErrors.count, 1);
        QCOMPARE(flow.fiserv->setupCalls, 0);
    }

    void externalReaderPreparation() {
        Flow flow;
        flow.answerLogin(Backend::login(Backend::enabled(Backend::worldPayCredential())));
        flow.send(Actions::Start{});
        QVERIFY(flow.waitUntil([&] { return flow.count<Actions::PrepareTapToPay>() == 1; }));
        // The simulated reader reports its progress on the test clock.
        for (int i = 0; i < 20 && flow.count<Actions::LoadingFinished>() == 0; ++i) {
            flow.clock->advance(std::chrono::milliseconds(100));
            QCoreApplication::processEvents();
        }
        QCOMPARE(flow.count<Actions::LoadingFinished>(), 1);
        const auto progress = flow.last<Actions::ReceiveTapToPayPreparationEvent>();
        QVERIFY(progress);
        QVERIFY(flow.state().initialLoad.isFinished());
    }

    void readerPreparationStates() {
        Flow flow;
        NotificationCounter internalErrors(Notifications::internalError());
        flow.send(Actions::ReceiveTapToPayPreparationEvent{PreparationEvent::progress(42)});
        auto loading = *flow.state().initialLoad.loadingState();
        QCOMPARE(loading.message, QStringLiteral("Preparing card reader… 42%"));
        QCOMPARE(loading.progress, 42);
        QVERIFY(!loading.isFailure);
        QCOMPARE(loading.retryAction, Action(Actions::PrepareTapToPay{}));
        flow.send(Actions::ReceiveTapToPayPreparationEvent{
            PreparationEvent::error(PaymentCardReaderError(PaymentCardReaderError::Case::modelNotSupported))});
        loading = *flow.state().initialLoad.loadingState();
        QCOMPARE(loading.progress, 0);
        QVERIFY(loading.isFailure);
        QCOMPARE(internalErrors.count, 1);
        // Once the flow has finished loading, no later step brings the loading screen back.
        flow.send(Actions::LoadingFinished{});
        flow.send(Actions::ReceiveTapToPayPreparationEvent{PreparationEvent::progress(50)});
        QVERIFY(flow.state().initialLoad.isFinished());
    }

    void decline() {
        Flow flow;
        QVERIFY(flow.reachPresale());
        answerSale(flow);
        flow.fiserv->saleError = declined();
        flow.send(Actions::PaymentAmountInput{amount("10.00")});
        flow.send(Actions::StartTransaction{});
        QVERIFY(flow.waitUntil([&] { return flow.count<Actions::TransactionDeclined>() == 1; }));
        QVERIFY(flow.state().isShowingTransactionDeclined);
        QCOMPARE(flow.state().navigation, Navigation::navigate({Kind::presale}));
        QVERIFY(flow.state().responseCode);
        QCOMPARE(flow.state().paymentAmountInput, amount("10.00"));
        QCOMPARE(flow.count<Actions::TransactionComplete>(), 0);

        // A manual-card failure shows its own message, not the old decline's.
        flow.send(Actions::ManualCardEntryFailed{ManualCardEntryError::of(ManualCardEntryError::Kind::timeout)});
        QCOMPARE(flow.state().responseCode, std::nullopt);

        // A new charge forgets the old decline's code.
        flow.send(Actions::TransactionDeclined{*declined().processorError()->declinedResponseCode()});
        QVERIFY(flow.state().responseCode);
        flow.send(Actions::ShowTransactionDeclined{false});
        flow.send(Actions::StartTransaction{});
        QCOMPARE(flow.state().responseCode, std::nullopt);
    }

    // A double tap on Charge starts one sale, not two; the next charge after it runs again.
    void secondChargeWhileOneRunsIsIgnored() {
        Flow flow;
        QVERIFY(flow.reachPresale());
        answerSale(flow);
        flow.send(Actions::PaymentAmountInput{amount("10.00")});
        flow.send(Actions::StartTransaction{});
        flow.send(Actions::StartTransaction{});
        QVERIFY(flow.waitUntil([&] { return flow.count<Actions::TransactionComplete>() == 1; }));
        QCOMPARE(flow.fiserv->saleAmounts.size(), 1);
        QCOMPARE(requests(flow, "POST", "transactions").size(), 1);
        QVERIFY(!flow.state().isSaleInProgress);

        flow.send(Actions::ResetPaymentState{true, true});
        flow.send(Actions::PaymentAmountInput{amount("5.00")});
        flow.send(Actions::StartTransaction{});
        QVERIFY(flow.waitUntil([&] { return flow.count<Actions::TransactionComplete>() == 2; }));
        QCOMPARE(flow.fiserv->saleAmounts.size(), 2);
    }

    void cancelledRead() {
        Flow flow;
        QVERIFY(flow.reachPresale(Backend::enabled(), Backend::settings(true, false, "6")));
        NotificationCounter internalErrors(Notifications::internalError());
        NotificationCounter cancelled(Notifications::readCancelled());
        answerSale(flow);
        flow.fiserv->saleError = readCancelled();
        flow.send(Actions::PaymentAmountInput{amount("10.00")});
        flow.send(Actions::SetTipAmount{TipAmount::none()});
        QVERIFY(flow.waitUntil([&] { return flow.count<Actions::ShowCancellationSupport>() == 1; }));
        QCOMPARE(flow.state().navigation, Navigation::navigate({Kind::presale, Kind::tips, Kind::cancellationSupport}));
        QCOMPARE(flow.state().postsaleState, std::nullopt);
        QCOMPARE(internalErrors.count, 0);
        QCOMPARE(cancelled.count, 1);
        QVERIFY(cancelled.userInfo.isEmpty());
    }

    // The card was charged but the backend did not record it: Try Again records the same sale.
    void approvedSaleWhoseSyncFailsIsNeverChargedTwice() {
        Flow flow;
        QVERIFY(approveWithoutRecord(flow));
        QCOMPARE(flow.state().navigation.stack().back(), Navigation::Configuration::postsale(false));
        QVERIFY(flow.state().postsaleState && !flow.state().postsaleState->details);
        QCOMPARE(flow.state().unsyncedSales.size(), 1);

        answerSale(flow, 200);
        flow.send(Actions::Postsale{Postsale::Actions::RetryTransaction{}});
        QVERIFY(flow.waitUntil([&] { return flow.count<Actions::TransactionComplete>() == 2; }));
        QCOMPARE(flow.fiserv->saleAmounts.size(), 1);
        QCOMPARE(requests(flow, "POST", "transactions").size(), 1);
        const auto syncs = requests(flow, "PUT", "transactions/" + Backend::transactionUuid());
        QCOMPARE(syncs.size(), 2);
        QCOMPARE(syncs[1].body, syncs[0].body);
        QCOMPARE(flow.state().navigation.stack().back(), Navigation::Configuration::postsale(true));
        QVERIFY(flow.state().unsyncedSales.isEmpty());
    }

    // A kept sale never takes over the next customer's charge: it is recorded on its own first,
    // and the new amount is read from the card.
    void keptSaleIsSyncedBeforeTheNextCharge() {
        Flow flow;
        QVERIFY(approveWithoutRecord(flow));
        QCOMPARE(flow.state().unsyncedSales.size(), 1);

        // The merchant leaves the failure card and comes back: the sale is still kept.
        flow.send(Actions::ShowTransactions{});
        flow.send(Actions::ResetPaymentState{true, true});
        QCOMPARE(flow.state().unsyncedSales.size(), 1);

        answerSale(flow, 200);
        flow.send(Actions::PaymentAmountInput{amount("25.00")});
        flow.send(Actions::StartTransaction{});
        QVERIFY(flow.waitUntil([&] { return flow.count<Actions::TransactionComplete>() == 2; }));
        QCOMPARE(flow.count<Actions::ReceiveKeptSaleSync>(), 1);
        QCOMPARE(flow.fiserv->saleAmounts, (QList<Decimal>{Decimal::literal("10.00"), Decimal::literal("25.00")}));
        const auto creates = requests(flow, "POST", "transactions");
        QCOMPARE(creates.size(), 2);
        QVERIFY(creates[1].body.contains("\"amount\":25"));
        // The failed sync, the kept sale's own sync before the new card read, then the new sale's.
        const auto syncs = requests(flow, "PUT", "transactions/" + Backend::transactionUuid());
        QCOMPARE(syncs.size(), 3);
        QCOMPARE(syncs[1].body, syncs[0].body);
        QStringList order;
        for (const auto& r : flow.server.requests()) {
            if (r.method != "GET" && r.path.startsWith("/ttp/v3/transactions")) order << r.method;
        }
        QCOMPARE(order, (QStringList{"POST", "PUT", "PUT", "POST", "PUT"}));
        QVERIFY(flow.state().unsyncedSales.isEmpty());
        QCOMPARE(flow.state().navigation.stack().back(), Navigation::Configuration::postsale(true));
    }

    // Sale 1 was approved and not recorded; sale 2 fails before any card is charged while the kept
    // sale's record fails again. The card for sale 2 is the plain failure, never "approved", and
    // Try Again goes back to the charge screen without recording sale 1 in its place.
    void keptSaleNeverSpeaksForTheNextCharge_data() {
        QTest::addColumn<bool>("keyed");
        QTest::newRow("Tap to Pay") << false;
        QTest::newRow("keyed") << true;
    }
    void keptSaleNeverSpeaksForTheNextCharge() {
        QFETCH(bool, keyed);
        Flow flow;
        QVERIFY(approveWithoutRecord(flow));
        flow.send(Actions::ResetPaymentState{true, true});

        flow.answer("POST", "transactions", Backend::failed(500), 500);
        flow.answer("POST", "transactions/direct-payment", Backend::failed(500), 500);
        if (keyed) {
            startKeyedCharge(flow, "25.00");
        } else {
            flow.send(Actions::PaymentAmountInput{amount("25.00")});
            flow.send(Actions::StartTransaction{});
        }
        QVERIFY(flow.waitUntil([&] { return flow.count<Actions::TransactionComplete>() == 2; }));
        QCOMPARE(flow.count<Actions::ReceiveKeptSaleSync>(), 1);
        QCOMPARE(flow.fiserv->saleAmounts.size(), 1);
        QCOMPARE(flow.state().navigation.stack().back(), Navigation::Configuration::postsale(false));
        QCOMPARE(flow.state().postsaleState->failure, Postsale::State::Failure::failed);

        const auto syncs = requests(flow, "PUT", "transactions/" + Backend::transactionUuid()).size();
        flow.send(Actions::Postsale{Postsale::Actions::RetryTransaction{}});
        QCOMPARE(flow.state().navigation, Navigation::navigate({Kind::presale}));
        QCOMPARE(flow.state().paymentAmountInput, amount("25.00"));
        QCOMPARE(requests(flow, "PUT", "transactions/" + Backend::transactionUuid()).size(), syncs);
        QCOMPARE(flow.count<Actions::TransactionComplete>(), 2);
        QCOMPARE(flow.state().unsyncedSales.size(), 1);
    }

    // A keyed charge that went out and got no answer may have charged the card: its card says so
    // and leads to the payments, not to a second charge. A refusal keeps the plain failure.
    void keyedChargeWithoutAnswer_data() {
        QTest::addColumn<int>("status");
        QTest::addColumn<bool>("drop");
        QTest::addColumn<int>("truncateAt");
        QTest::addColumn<Postsale::State::Failure>("failure");
        QTest::newRow("dropped after sending") << 200 << true << -1 << Postsale::State::Failure::outcomeUnknown;
        QTest::newRow("answer cut short") << 200 << false << 20 << Postsale::State::Failure::outcomeUnknown;
        QTest::newRow("refused") << 500 << false << -1 << Postsale::State::Failure::failed;
    }
    void keyedChargeWithoutAnswer() {
        QFETCH(int, status);
        QFETCH(bool, drop);
        QFETCH(int, truncateAt);
        QFETCH(Postsale::State::Failure, failure);
        Flow flow;
        QVERIFY(flow.reachPresale());
        flow.server.route("POST", "/ttp/v3/transactions/direct-payment", [=](const ServerRequest&) {
            Reply reply(status, status == 200 ? Backend::envelope(Backend::transaction()) : Backend::failed(status));
            reply.drop = drop;
            reply.truncateAt = truncateAt;
            return reply;
        });
        startKeyedCharge(flow, "10.00");
        QVERIFY(flow.waitUntil([&] { return flow.count<Actions::TransactionComplete>() == 1; }));
        QCOMPARE(requests(flow, "POST", "transactions/direct-payment").size(), 1);
        QCOMPARE(flow.state().navigation.stack().back(), Navigation::Configuration::postsale(false));
        QCOMPARE(flow.state().postsaleState->failure, failure);

        flow.answer("GET", "transactions", Backend::envelope(QJsonArray{Backend::transaction()}));
        flow.send(Actions::Postsale{Postsale::Actions::RetryTransaction{}});
        if (failure == Postsale::State::Failure::outcomeUnknown) {
            QCOMPARE(flow.state().navigation, Navigation::navigate({Kind::presale, Kind::transactions}));
            QVERIFY(flow.waitUntil([&] { return flow.count<Actions::ReceiveTransactionsResponse>() == 1; }));
        } else {
            QCOMPARE(flow.state().navigation, Navigation::navigate({Kind::presale}));
        }
        QCOMPARE(requests(flow, "POST", "transactions/direct-payment").size(), 1);
    }

    // A double tap on the manual road's Charge sends one direct payment.
    void secondManualChargeWhileOneRunsIsIgnored() {
        Flow flow;
        QVERIFY(flow.reachPresale());
        flow.answer("POST", "transactions/direct-payment", Backend::envelope(Backend::transaction()));
        flow.send(Actions::PaymentAmountInput{amount("10.00")});
        flow.send(Actions::StartManualCardProcessor{{QStringLiteral("4111111111114242"), QStringLiteral("Jane Payer"),
                                                     "12/27", QStringLiteral("987"), QStringLiteral("94107")}});
        flow.send(Actions::SetCardRef{QStringLiteral("CARDREF-1")});
        flow.send(Actions::SetKountSessionID{QStringLiteral("KOUNT-1")});
        flow.send(Actions::SetTransactionType{TransactionType::manualCardEntry});
        flow.send(Actions::StartTransaction{});
        flow.send(Actions::StartTransaction{});
        QVERIFY(flow.waitUntil([&] { return flow.count<Actions::TransactionComplete>() == 1; }));
        QTest::qWait(50);
        QCOMPARE(requests(flow, "POST", "transactions/direct-payment").size(), 1);
        QVERIFY(!flow.state().isSaleInProgress);
    }

    void saleFailures_data() {
        QTest::addColumn<int>("createStatus");
        QTest::addColumn<bool>("closes");
        QTest::newRow("create refused") << 403 << true;
        QTest::newRow("create fails") << 500 << false;
    }
    void saleFailures() {
        QFETCH(int, createStatus);
        QFETCH(bool, closes);
        Flow flow;
        QVERIFY(flow.reachPresale());
        flow.answer("POST", "transactions", Backend::failed(createStatus), createStatus);
        flow.send(Actions::PaymentAmountInput{amount("10.00")});
        flow.send(Actions::StartTransaction{});
        QVERIFY(flow.waitUntil([&] { return flow.count<Actions::PerformSaleComplete>() == 1; }));
        QVERIFY(flow.fiserv->saleAmounts.isEmpty());
        if (closes) {
            QCOMPARE(flow.dismissals, QList<DismissalReason>{DismissalReason::forbidden});
        } else {
            QCOMPARE(flow.state().navigation.stack().back(), Navigation::Configuration::postsale(false));
            // Try Again returns to the charge screen with the charge kept.
            flow.send(Actions::Postsale{Postsale::Actions::RetryTransaction{}});
            QCOMPARE(flow.state().navigation, Navigation::navigate({Kind::presale}));
            QCOMPARE(flow.state().paymentAmountInput, amount("10.00"));
        }
    }

    void manualEntry_data() {
        QTest::addColumn<QString>("expiry");
        QTest::addColumn<bool>("withCardRef");
        QTest::addColumn<QString>("month");
        QTest::addColumn<QString>("year");
        QTest::newRow("two-digit year") << "12/27" << true << "12"
                                        << "27";
        QTest::newRow("four-digit year") << "3/2031" << true << "3"
                                         << "2031";
        QTest::newRow("one-digit month") << "1/30" << true << "1"
                                         << "30";
        QTest::newRow("month with its zero") << "01/30" << true << "01"
                                             << "30";
        QTest::newRow("no slash") << "1227" << true << ""
                                  << "";
        QTest::newRow("month 13") << "13/27" << true << ""
                                  << "";
        QTest::newRow("three-digit year") << "12/270" << true << ""
                                          << "";
        QTest::newRow("lone slash") << "/" << true << ""
                                    << "";
        QTest::newRow("no card reference") << "12/27" << false << ""
                                           << "";
    }
    void manualEntry() {
        QFETCH(QString, expiry);
        QFETCH(bool, withCardRef);
        QFETCH(QString, month);
        QFETCH(QString, year);
        Flow flow;
        QVERIFY(flow.reachPresale());
        flow.answer("POST", "transactions/direct-payment", Backend::envelope(Backend::transaction()));
        flow.send(Actions::PaymentAmountInput{amount("10.00")});
        flow.send(Actions::StartManualCardProcessor{{QStringLiteral("4111111111114242"), QStringLiteral("Jane Payer"),
                                                     expiry, QStringLiteral("987"), QStringLiteral("94107")}});
        if (withCardRef) flow.send(Actions::SetCardRef{QStringLiteral("CARDREF-1")});
        flow.send(Actions::SetKountSessionID{QStringLiteral("KOUNT-1")});
        flow.send(Actions::SetTransactionType{TransactionType::manualCardEntry});
        flow.send(Actions::StartTransaction{});
        if (month.isEmpty()) {
            // An abort ends the processing screen at once, with the failure it shows.
            QCOMPARE(flow.count<Actions::ManualCardEntryFailed>(), 1);
            QVERIFY(flow.state().isShowingTransactionDeclined);
            QCOMPARE(flow.state().navigation, Navigation::navigate({Kind::presale, Kind::manualCardEntry}));
            QVERIFY(requests(flow, "POST", "transactions/direct-payment").isEmpty());
            return;
        }
        QVERIFY(flow.waitUntil([&] { return flow.count<Actions::TransactionComplete>() == 1; }));
        const auto payment = requests(flow, "POST", "transactions/direct-payment");
        QCOMPARE(payment.size(), 1);
        const auto body = Flow::body(payment[0]);
        QCOMPARE(body.value("expMonth").toString(), month);
        QCOMPARE(body.value("expYear").toString(), year);
        QVERIFY(!payment[0].body.contains("4111111111114242"));
        QCOMPARE(flow.state().navigation.stack().back(), Navigation::Configuration::postsale(true));
    }

    // Each settings change is sent on top of the earlier ones; the last one the merchant made wins.
    void settingsChangesAddUp() {
        Flow flow;
        QVERIFY(flow.reachPresale(Backend::enabled(), Backend::settings(true, true, "6")));
        flow.answer("PUT", "settings", Backend::envelope(Backend::transaction()));
        flow.send(Actions::EnableTips{false});
        flow.send(Actions::SetTaxRate{Decimal::literal("0.0825")});
        flow.send(Actions::EnableSalesTax{false});
        QVERIFY(flow.waitUntil([&] { return requests(flow, "PUT", "settings").size() == 2; }));
        QTest::qWait(50);
        const auto puts = requests(flow, "PUT", "settings");
        QCOMPARE(puts.size(), 2);
        // Only the last answer is told: it alone says whether the backend holds what the merchant sees.
        QCOMPARE(flow.count<Actions::ReceiveSettingsUpdate>(), 1);
        const auto last = Flow::body(puts.last()).value("settings").toObject();
        QCOMPARE(last.value("tipSettings").toObject().value("isEnabled").toBool(), false);
        QCOMPARE(last.value("tipSettings").toObject().value("allowCustomTips").toBool(), true);
        QVERIFY(puts.last().body.contains("\"salesTaxRate\":8.25"));
        QCOMPARE(last.value("salesTaxSettings").toObject().value("salesTaxEnabled").toBool(), false);
        const auto stored = flow.state().loginState.value()->status.settings();
        QCOMPARE(stored->salesTaxSettings.salesTaxRate, Decimal::literal("8.25"));
        QVERIFY(!stored->tipSettings.isEnabled);
    }

    // A change on its way and a change that did not arrive are in the state for the settings
    // screen; the failure stays until a later change reaches the backend.
    void settingsSaveIsFollowed() {
        Flow flow;
        QVERIFY(flow.reachPresale(Backend::enabled(), Backend::settings(true, true, "6")));
        flow.answer("PUT", "settings", Backend::failed(500), 500);
        flow.send(Actions::EnableTips{false});
        QVERIFY(flow.state().isSavingSettings);
        QVERIFY(flow.waitUntil([&] { return flow.count<Actions::ReceiveSettingsUpdate>() == 1; }));
        QVERIFY(!flow.state().isSavingSettings);
        QVERIFY(flow.state().settingsSaveError);
        QVERIFY(!flow.state().isTipsEnabled); // the merchant's choice holds for the session

        flow.answer("PUT", "settings", Backend::envelope(Backend::transaction()));
        flow.send(Actions::EnableTips{true});
        QVERIFY(flow.state().isSavingSettings);
        QVERIFY(flow.state().settingsSaveError);
        QVERIFY(flow.waitUntil([&] { return flow.count<Actions::ReceiveSettingsUpdate>() == 2; }));
        QVERIFY(!flow.state().isSavingSettings);
        QCOMPARE(flow.state().settingsSaveError, std::nullopt);
    }

    void transactionsList() {
        Flow flow;
        QVERIFY(flow.reachPresale());
        flow.answer("GET", "transactions", Backend::envelope(QJsonArray{Backend::transaction()}));
        flow.send(Actions::ShowTransactions{});
        QVERIFY(flow.waitUntil([&] { return flow.count<Actions::ReceiveTransactionsResponse>() == 1; }));
        QCOMPARE(flow.state().transactionsState.value()->size(), 1);
        // A refresh keeps the list readable; a failure keeps it as the previous value.
        flow.answer("GET", "transactions", Backend::failed(500), 500);
        flow.send(Actions::FetchTransactions{});
        QVERIFY(flow.state().transactionsState.isLoading());
        QCOMPARE(flow.state().transactionsState.value()->size(), 1);
        QVERIFY(flow.waitUntil([&] { return flow.count<Actions::ReceiveTransactionsResponse>() == 2; }));
        QVERIFY(flow.state().transactionsState.loadedState()->isFailed());
        QCOMPARE(flow.state().transactionsState.value()->size(), 1);

        flow.send(Actions::SelectTransaction{*Json::decode<Transaction>(Backend::transaction()).valueIfPresent()});
        QVERIFY(flow.state().selectedTransaction);
        flow.send(Actions::TransactionDetails{TransactionDetails::Actions::OnDisappear{}});
        QCOMPARE(flow.state().selectedTransaction, std::nullopt);
        // A details action after the screen has gone reaches only the core.
        flow.send(Actions::TransactionDetails{TransactionDetails::Actions::CancelTransaction{}});
        QCOMPARE(flow.state().selectedTransaction, std::nullopt);
    }

    // A payment opened from the list: its receipt and its cancel run in the selected details only.
    void selectedTransactionReceiptAndCancel() {
        Flow flow;
        QVERIFY(flow.reachPresale());
        const QString path = "transactions/" + Backend::transactionUuid();
        flow.answer("POST", path + "/receipt", Backend::envelope(Backend::transaction()));
        auto cancelled = Backend::transaction();
        cancelled.insert("status", "Canceled");
        flow.answer("PUT", path + "/cancel", Backend::envelope(cancelled));
        flow.send(Actions::SelectTransaction{*Json::decode<Transaction>(Backend::transaction()).valueIfPresent()});
        QCOMPARE(flow.state().navigation,
                 Navigation::navigate({Kind::presale, Kind::transactions, Kind::transactionDetails}));

        using namespace TransactionDetails::Actions;
        const auto input = EmailOrPhoneInput::make(QStringLiteral(" payer@example.com "), std::nullopt);
        flow.send(Actions::TransactionDetails{
            TransactionDetails::Actions::Receipt{QM::Receipt::Actions::ReceiptInput{input}}});
        flow.send(Actions::TransactionDetails{TransactionDetails::Actions::Receipt{
            QM::Receipt::Actions::SendReceiptRequest{flow.state().selectedTransaction->transaction.uuid}}});
        using Visible = QM::Receipt::InputVisibility::VisibleState;
        QCOMPARE(flow.state().selectedTransaction->receipt.inputVisibility,
                 QM::Receipt::InputVisibility::visible(Visible::loading));
        QVERIFY(flow.waitUntil([&] {
            return flow.state().selectedTransaction->receipt.inputVisibility ==
                   QM::Receipt::InputVisibility::visible(Visible::success);
        }));
        QCOMPARE(Flow::body(requests(flow, "POST", path + "/receipt").first()).value("EmailAddress").toString(),
                 QStringLiteral("payer@example.com"));
        QCOMPARE(flow.state().selectedTransaction->receipt.input, EmailOrPhoneInput::empty());
        QCOMPARE(flow.state().postsaleState, std::nullopt);
        // Opened from the list, the input comes back for another receipt.
        flow.clock->advance(std::chrono::milliseconds(2000));
        QCOMPARE(flow.state().selectedTransaction->receipt.inputVisibility,
                 QM::Receipt::InputVisibility::visible(Visible::idle));

        flow.send(Actions::TransactionDetails{CancelTransaction{}});
        QVERIFY(flow.state().selectedTransaction->transactionUpdate.isInitialLoading());
        QVERIFY(
            flow.waitUntil([&] { return flow.state().selectedTransaction->transactionUpdate.value().has_value(); }));
        QCOMPARE(flow.state().selectedTransaction->transaction.status, Transaction::Status::final);
        flow.clock->advance(std::chrono::milliseconds(1000));
        QCOMPARE(flow.state().selectedTransaction->transaction.status, Transaction::Status::canceled);
    }

    void tokenRefresh() {
        Flow flow;
        QVERIFY(flow.reachPresale());
        flow.loginReasons.clear();
        flow.clock->advance(std::chrono::seconds(300));
        QVERIFY(flow.waitUntil([&] { return flow.loginReasons.size() == 1; }));
        QCOMPARE(flow.loginReasons, QList<LoginReason>{LoginReason::timer});
        // The refresh sends no action.
        QCOMPARE(flow.count<Actions::ReceiveLoginPreDelay>(), 1);
        // The return to the foreground logs in again.
        NotificationCenter::defaultCenter().post(QuillmarkAPI::willEnterForegroundNotification());
        QVERIFY(flow.waitUntil([&] { return flow.loginReasons.size() == 2; }));
        // A second loadingFinished replaces the timer: still one refresh per period.
        flow.send(Actions::LoadingFinished{});
        flow.clock->advance(std::chrono::seconds(300));
        QVERIFY(flow.waitUntil([&] { return flow.loginReasons.size() == 3; }));
        QTest::qWait(50);
        QCOMPARE(flow.loginReasons.size(), 3);
    }

    void close_data() {
        QTest::addColumn<DismissalReason>("reason");
        QTest::newRow("user") << DismissalReason::userInitiated;
        QTest::newRow("stopped") << DismissalReason::stopped;
        QTest::newRow("not authorized") << DismissalReason::notAuthorized;
        QTest::newRow("forbidden") << DismissalReason::forbidden;
    }
    void close() {
        QFETCH(DismissalReason, reason);
        Flow flow;
        QVERIFY(flow.reachPresale());
        flow.loginReasons.clear();
        flow.send(Actions::CloseTapToPay{reason});
        QCOMPARE(flow.dismissals, QList<DismissalReason>{reason});
        QCOMPARE(flow.triPOS->deinitializeCalls, 1);
        QVERIFY(!flow.fiserv->notificationsInitialized());
        flow.clock->advance(std::chrono::seconds(600));
        QTest::qWait(50);
        QVERIFY(flow.loginReasons.isEmpty());
    }

    // A flow dropped while its login runs: the login is abandoned, no answer reaches anyone,
    // nothing crashes.
    void storeReleasedMidRequest() {
        Flow flow;
        flow.server.route("POST", "/ttp/v3/login", [](const ServerRequest&) {
            Reply reply(200, Backend::envelope(Backend::login(Backend::enabled())));
            reply.delayMs = 100;
            return reply;
        });
        flow.send(Actions::Start{});
        const auto seen = flow.actions.size();
        flow.store.reset();
        QTest::qWait(300);
        QVERIFY(flow.server.requests().size() <= 1);
        flow.clock->advance(std::chrono::seconds(10));
        QCOMPARE(flow.actions.size(), seen);
        QVERIFY(flow.dismissals.isEmpty());
    }

    // A flow closed while its reader prepares is freed at once, with the test clock and the real
    // one: the reader stops and nothing of the flow is left waiting.
    void closedFlowIsFreedWhileTheReaderPrepares_data() {
        QTest::addColumn<bool>("realClock");
        QTest::newRow("test clock") << false;
        QTest::newRow("real clock") << true;
    }
    void closedFlowIsFreedWhileTheReaderPrepares() {
        QFETCH(bool, realClock);
        Flow flow;
        if (realClock) {
            flow.store->environment().paymentSession =
                std::make_shared<PaymentSession>(std::make_shared<PaymentCardReader>(
                    QStringLiteral("reader"), std::vector<PaymentCardReader::FailureStep>{}, SystemClock::shared()));
        }
        flow.answerLogin(Backend::login(Backend::enabled(Backend::worldPayCredential())));
        flow.send(Actions::Start{});
        QVERIFY(flow.waitUntil([&] { return flow.count<Actions::PrepareTapToPay>() == 1; }));
        const auto progressed = [&] { return flow.count<Actions::ReceiveTapToPayPreparationEvent>() >= 4; };
        if (!realClock) flow.clock->advance(std::chrono::milliseconds(200));
        QVERIFY(flow.waitUntil(progressed));
        QCOMPARE(flow.count<Actions::LoadingFinished>(), 0);

        const std::weak_ptr<TapToPayStore> store = flow.store;
        const std::weak_ptr<PaymentSession> session = flow.store->environment().paymentSession;
        flow.store.reset();
        QVERIFY(store.expired());
        QVERIFY(session.expired());
        QCOMPARE(flow.clock->pendingSleepers(), std::size_t(0));
    }

    // A flow that is never closed leaves no refresh timer behind.
    void refreshTimerEndsWithTheStore() {
        Flow flow;
        QVERIFY(flow.reachPresale());
        flow.loginReasons.clear();
        flow.store.reset();
        flow.clock->advance(std::chrono::seconds(600));
        QTest::qWait(50);
        QVERIFY(flow.loginReasons.isEmpty());
    }
};

QTEST_GUILESS_MAIN(FlowTest)
#include "FlowTest.moc"
