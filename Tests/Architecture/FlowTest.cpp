#include <algorithm>

#include <QSet>
#include <QTest>

#include "Architecture/TapToPay/LoadingStates.h"
#include "Architecture/TapToPay/TapToPayReduce.h"
#include "Core/Log.h"
#include "DomainFakes.h"
#include "FlowFixture.h"

using namespace QM;
using namespace QM::Architecture;
using namespace QM::DomainTest;
using std::chrono::milliseconds;
using std::chrono::seconds;

Q_DECLARE_METATYPE(QJsonObject)
Q_DECLARE_METATYPE(QM::Architecture::Navigation)
Q_DECLARE_METATYPE(QM::DismissalReason)
Q_DECLARE_METATYPE(QM::Architecture::Postsale::State::Failure)

namespace {

using Config = Navigation::Configuration;

const QString kSettingUp = QStringLiteral("Setting up processor\u2026");
const QString kInternalError = QStringLiteral("[Tap To Pay] Unhandled SDK Error");

Navigation screens(std::initializer_list<Kind> kinds) { return Navigation::navigate(kinds); }

Navigation postsale(bool success) {
    return Navigation::navigate({Config::of(Kind::presale), Config::of(Kind::tapToPay), Config::postsale(success)});
}

// A service call a test leaves out: how to forget it, how to reach it, and what the flow then shows.
struct ForgottenService {
    const char* endpoint = "";
    std::function<void(Environment&)> forget;
    std::function<void(Flow&)> drive;
    std::function<bool(const Flow&)> answered;
};

// A Tap to Pay flow on the test store: the test backend, scripted processors, the test clock.
struct Road : DomainFakes {
    std::shared_ptr<ScriptedFiserv> scriptedFiserv = std::make_shared<ScriptedFiserv>();
    std::shared_ptr<ScriptedTriPOS> scriptedTriPOS = std::make_shared<ScriptedTriPOS>();

    Road() {
        fiserv = ScriptedFiserv::client(scriptedFiserv);
        triPOS = ScriptedTriPOS::client(scriptedTriPOS);
    }

    void answer(ResourceID route, const QJsonValue& data, Clock::Duration after = {}) {
        backend->answer(route, Backend::envelope(data), 200, after);
    }
    void refuse(ResourceID route, int status) { backend->answer(route, Backend::failed(status), status); }
};

LoginResponse enabledLogin(const QJsonObject& status = Backend::enabled(),
                           std::optional<QJsonObject> settings = Backend::settings(false, true, "8.25")) {
    return loginOf(Backend::login(status, settings));
}

Result<LoginResponse, APIError> loggedIn(const LoginResponse& login) {
    return Result<LoginResponse, APIError>::success(login);
}

// The charge screen of an onboarded merchant just logged in: what the login road leaves.
State presale(const LoginResponse& login = enabledLogin()) {
    State state = State::initial(true);
    state.loginState.startLoading();
    state.loginState.finish(loggedIn(login));
    const auto settings = login.status.settings();
    state.isTipsEnabled = settings && settings->tipSettings.isEnabled;
    state.isSalesTaxEnabled = settings && settings->salesTaxSettings.salesTaxEnabled;
    state.taxRate = (settings ? settings->salesTaxSettings.salesTaxRate : Decimal(3)) / Decimal(100);
    state.navigation = screens({Kind::presale});
    state.initialLoad = InitialLoad<Action>::finished();
    return state;
}

ProcessorSale approvedSale() {
    return ProcessorSale{QUuid(Backend::transactionUuid()), QStringLiteral("PROC-77"), emvData()};
}

Result<ProcessorSale, APIError> approved() { return Result<ProcessorSale, APIError>::success(approvedSale()); }

Result<Transaction, APIError> recorded(const QString& amount = QStringLiteral("10.83")) {
    return Result<Transaction, APIError>::success(transactionOf(Backend::transaction(amount)));
}

// What an approved card read leaves: the sale kept until the backend records it.
void saleApproved(State& s) {
    s.isSaleInProgress = false;
    s.unsyncedSales = {approvedSale()};
    s.chargeAttempt->approvedSale = approvedSale().uuid;
}

// The postsale screen of the payment the backend recorded; no sale is kept for it any more.
TapToPayTestStore::Change showsRecorded(const QString& amount = QStringLiteral("10.83")) {
    return [amount](State& s) {
        s.isSaleInProgress = false;
        s.postsaleState =
            Postsale::State{TransactionDetails::State(TransactionDetails::Source::postsale, recorded(amount).value()),
                            Postsale::State::Failure::failed};
        s.navigation = postsale(true);
        s.unsyncedSales.clear();
    };
}

bool failedWith(const Action& action, APIError::Kind kind) {
    if (const auto* complete = std::get_if<Actions::TransactionComplete>(&action))
        return !complete->result.isSuccess() && complete->result.error().kind() == kind;
    if (const auto* sale = std::get_if<Actions::PerformSaleComplete>(&action))
        return !sale->result.isSuccess() && sale->result.error().kind() == kind;
    if (const auto* login = std::get_if<Actions::ReceiveLoginPreDelay>(&action))
        return !login->result.isSuccess() && login->result.error().kind() == kind;
    if (const auto* list = std::get_if<Actions::ReceiveTransactionsResponse>(&action))
        return !list->result.isSuccess() && list->result.error().kind() == kind;
    return false;
}

// The amount typed on the charge screen; no tax for this charge.
void typeAmount(TapToPayTestStore& store, const char* total) {
    store.send(Actions::PaymentAmountInput{amount(total)}, [&](State& s) { s.paymentAmountInput = amount(total); });
    store.receive(Actions::CalculateSalesTax{});
}

// Starts a Tap to Pay charge of the typed amount; the sale's effect then runs.
void startTapToPay(TapToPayTestStore& store, const TransactionSetup& setup) {
    store.send(Actions::StartTransaction{});
    store.receive(Actions::StartTapToPayTransaction{setup}, [](State& s) {
        s.navigation = screens({Kind::presale, Kind::tapToPay});
        s.isSaleInProgress = true;
        s.chargeAttempt = ChargeAttempt{TransactionType::tapToPay, std::nullopt};
    });
}

TransactionSetup plain(const char* total) { return {Decimal::literal(total), std::nullopt, std::nullopt}; }

ManualCardExpandedProcessingDetails typedCard(const QString& expiry) {
    return {QStringLiteral("4111111111114242"), QStringLiteral("Jane Payer"), expiry, QStringLiteral("987"),
            QStringLiteral("94107")};
}

// Types a card on the keyed road with its reference and session, then presses Charge.
void startKeyed(TapToPayTestStore& store, const QString& expiry, bool withCardRef = true) {
    const auto card = typedCard(expiry);
    store.send(Actions::StartManualCardProcessor{card}, [&](State& s) {
        s.manualCardEntryDetails = card;
        s.manualCardEntryMode = Mode::prerelease(Mode::PrereleaseEnvironment::staging);
        s.navigation = screens({Kind::presale, Kind::manualCardEntry, Kind::manualCardProcessor});
    });
    if (withCardRef)
        store.send(Actions::SetCardRef{QStringLiteral("CARDREF-1")},
                   [](State& s) { s.cardRef = QStringLiteral("CARDREF-1"); });
    store.send(Actions::SetKountSessionID{QStringLiteral("KOUNT-1")},
               [](State& s) { s.kountSessionID = QStringLiteral("KOUNT-1"); });
    store.send(Actions::SetTransactionType{TransactionType::manualCardEntry},
               [](State& s) { s.transactionType = TransactionType::manualCardEntry; });
    store.send(Actions::StartTransaction{});
}

APIError declined() {
    return APIError::processor(ProcessorError::transactionDeclined(ProcessorResponseCode::fiserv(
        FiservResponseCode::declinedInsufficientFunds, QStringLiteral("Insufficient funds"))));
}

APIError connectionLost() {
    return APIError::network(NetworkError{QNetworkReply::RemoteHostClosedError, QStringLiteral("closed")});
}

template <class Request>
Request sent(const Resource& resource) {
    return std::get<Request>(resource.value);
}

// The error lines (or all lines) logged since `from` that name the approved sale by its backend uuid.
QStringList linesNamingTheSale(qsizetype from, bool errorsOnly = true) {
    QStringList lines;
    for (const auto& entry : Log::shared().entries().mid(from))
        if ((!errorsOnly || entry.severity == Log::Severity::error) && entry.line.contains(Backend::transactionUuid()))
            lines << entry.line;
    return lines;
}

// How the flow ends, other than by a refusal.
enum class FlowEnd { close, storeGone, applicationQuits };

// How the processor answers a card read, and what the backend then does with an approval.
enum class ReadOutcome { recorded, notRecorded, unknown, declined };

// A processor that answers the sale once the test clock moved by `wait`.
QCoro::Task<Result<ProcessorSale, APIError>> answeredAfter(std::shared_ptr<TestClock> clock, Clock::Duration wait,
                                                           QUuid uuid, ReadOutcome outcome) {
    co_await clock->sleep(wait);
    if (outcome == ReadOutcome::unknown) co_return Result<ProcessorSale, APIError>::failure(connectionLost());
    if (outcome == ReadOutcome::declined) co_return Result<ProcessorSale, APIError>::failure(declined());
    co_return Result<ProcessorSale, APIError>::success(ProcessorSale{uuid, QStringLiteral("PROC-77"), emvData()});
}

// A second sale the flow keeps, beside approvedSale().
ProcessorSale otherSale() {
    return ProcessorSale{QUuid(QStringLiteral("7C9E6679-7425-40DE-944B-E07FC1F90AE7")), QStringLiteral("PROC-78"),
                         emvData()};
}

// Each names the processor's id of the sale too, and none its card data.
void checkNamesTheSaleOnly(const QStringList& lines) {
    for (const auto& line : lines) {
        QVERIFY2(line.contains(QStringLiteral("PROC-77")), qPrintable(line));
        QVERIFY2(!line.contains(emvData()), qPrintable(line));
    }
}

// How a sale the backend has not recorded meets the flow's close.
enum class AtClose {
    kept,    // its sync failed earlier: the flow keeps it
    running, // its sync is still on its way
    refused, // its sync is refused, which closes the flow
};

// How a keyed charge whose outcome is unknown meets the flow: on its screen, or once it ended.
enum class ChargeEnd { onScreen, close, storeGone, applicationQuits };

// The backend's answer to a keyed charge: a status and a body, or an error; and whether the body
// gives the payment's uuid.
struct KeyedAnswer {
    int status = 200;
    QByteArray body;
    std::optional<APIError> error;
    bool givesUuid = false;
};

// What the merchant is shown when a charge ends.
enum class Shown { paid, declined, failed, unknown, approvedButUnrecorded, nothing };

Shown shownBy(const State& s) {
    using F = Postsale::State::Failure;
    if (s.postsaleState) {
        if (s.postsaleState->details) return Shown::paid;
        switch (s.postsaleState->failure) {
        case F::failed: return Shown::failed;
        case F::outcomeUnknown: return Shown::unknown;
        case F::approvedButUnrecorded: return Shown::approvedButUnrecorded;
        }
    }
    return s.isShowingTransactionDeclined ? Shown::declined : Shown::nothing;
}

// One road to a charge's outcome: keyed or Tap to Pay, and how the backend and the processor answer.
struct ChargeRoad {
    bool keyed = false;
    std::function<void(Flow&)> answer;
};

ChargeRoad keyedAnswered(int status, const QByteArray& body) {
    return {true, [=](Flow& flow) { flow.backend->answer(ResourceID::createDirectPaymentTransaction, body, status); }};
}

ChargeRoad keyedWithStatus(const QString& status) {
    auto transaction = Backend::transaction();
    transaction["status"] = status;
    return keyedAnswered(200, Backend::envelope(transaction));
}

ChargeRoad keyedFailing(const APIError& error) {
    return {true, [=](Flow& flow) { flow.backend->fail(ResourceID::createDirectPaymentTransaction, error); }};
}

// A Tap to Pay charge: the backend creates it, the processor answers `sale` (approves without
// one), and the backend answers the sync with `sync`.
ChargeRoad tapToPay(std::optional<APIError> sale, std::function<void(Test::TestBackend&)> sync,
                    std::function<void(Test::TestBackend&)> create = {}) {
    return {false, [=](Flow& flow) {
                if (create) create(*flow.backend);
                else flow.backend->answer(ResourceID::createTransaction, Backend::envelope(Backend::created()));
                flow.fiserv->saleError = sale;
                sync(*flow.backend);
            }};
}

void syncRecorded(Test::TestBackend& backend) {
    backend.answer(ResourceID::syncTransaction, Backend::envelope(Backend::transaction()));
}

APIError processorWithoutOutcome() {
    return APIError::processor(ProcessorError::underlying(
        UnderlyingError{"QM.Processor", UnderlyingError::outcomeUnknownCode, "Internal Error", std::nullopt}));
}

// How the backend answers a kept sale's last sync: a 401 comes as a status (a client that does
// not close on API errors) or as the client's error (one that does).
enum class LastSync { confirmed, dropped, refusedThenRecorded, refusedTwice, forbidden };

// A line that names the approved sale: `what` it says, then `why` in brackets when given.
QString saleLine(const QString& what, const QString& why = {}) {
    return QStringLiteral("*** %1: uuid %2, processor transaction id \"PROC-77\"%3")
        .arg(what, Backend::transactionUuid(), why.isEmpty() ? QString() : QStringLiteral(" (%1)").arg(why));
}

} // namespace

Q_DECLARE_METATYPE(AtClose)
Q_DECLARE_METATYPE(LastSync)
Q_DECLARE_METATYPE(ReadOutcome)
Q_DECLARE_METATYPE(FlowEnd)
Q_DECLARE_METATYPE(ChargeEnd)
Q_DECLARE_METATYPE(KeyedAnswer)

Q_DECLARE_METATYPE(ForgottenService)
Q_DECLARE_METATYPE(ChargeRoad)
Q_DECLARE_METATYPE(Shown)

// The Tap to Pay flow's login, set-up, sale and sync, action by action on the test store: every
// state change and every action the effects send back is checked; the backend is the test's.
class FlowTest : public QObject {
    Q_OBJECT

private slots:
    // start → login → the rest of the minimum loading time → processor → reader → charge screen.
    void loginRoad() {
        Road road;
        road.minimumLoadingTime = 2.0;
        const auto login = enabledLogin();
        road.answer(ResourceID::tokenLogin, Backend::login(Backend::enabled(), Backend::settings(false, true, "8.25")));
        auto store = road.store();

        store.send(Actions::Start{}, [](State& s) { s.navigation = screens({Kind::loading}); });
        store.receive(Actions::PerformLogin{LoginReason::first}, [&](State& s) {
            s.loginState.startLoading();
            s.initialLoad = InitialLoad<Action>::loading(TapToPay::loginLoadingState(false));
            s.loadStart = road.clock->now();
        });
        QVERIFY(store.environment().defaults.isPreviouslyLaunched());
        QCOMPARE(road.backend->logins, QList<LoginReason>{LoginReason::first});
        store.receive(Actions::ReceiveLoginPreDelay{loggedIn(login)});
        // The answer is held back until the minimum loading time has passed.
        road.clock->advance(milliseconds(1999));
        QCOMPARE(store.pendingActions(), std::size_t(0));
        road.clock->advance(milliseconds(1));
        store.receive(Actions::ReceiveLoginPostDelay{login}, [&](State& s) {
            s.loginState.finish(loggedIn(login));
            s.isSalesTaxEnabled = true;
            s.taxRate = Decimal::literal("0.0825");
        });
        store.receive(Actions::SetupProcessor{}, [](State& s) {
            s.initialLoad =
                InitialLoad<Action>::loading(TapToPay::loadingState(kSettingUp, Actions::SetupProcessor{}, false));
        });
        QCOMPARE(road.identities, QStringList{"42 m@example.com"});
        QCOMPARE(road.scriptedFiserv->setupCalls, 1);
        store.receive(Actions::ReceiveProcessor{Result<Nothing, APIError>::success({})});
        store.receive(Actions::PrepareTapToPay{});
        QCOMPARE(road.scriptedFiserv->prepareCalls, 1);
        store.receive(Actions::ReaderReady{});
        store.receive(Actions::LoadingFinished{}, [](State& s) {
            s.navigation = screens({Kind::presale});
            s.initialLoad = InitialLoad<Action>::finished();
        });
        QCOMPARE(store.state().manualCardEntrySettings()->cdeAPIKey, QStringLiteral("CDE-KEY-0123456789"));
        QCOMPARE(road.backend->foregroundRefreshes, 1);

        // Every 300 s the token is renewed with a login whose answer changes nothing else.
        road.clock->advance(seconds(300));
        QCOMPARE(road.backend->logins, (QList<LoginReason>{LoginReason::first, LoginReason::timer}));
        // Closing stops the renewal and hands the reason to the host.
        store.send(Actions::CloseTapToPay{DismissalReason::userInitiated}, [](State& s) { s.isClosed = true; });
        QCOMPARE(road.dismissals, QList<DismissalReason>{DismissalReason::userInitiated});
        QCOMPARE(road.scriptedTriPOS->deinitializeCalls, 1);
        road.clock->advance(seconds(600));
        QCOMPARE(road.backend->logins.size(), 2);
    }

    // A second loading finished replaces the renewal: still one login per period.
    void oneTokenRenewalAtATime() {
        Road road;
        road.answer(ResourceID::tokenLogin, Backend::login(Backend::enabled()));
        auto store = road.store(presale());
        for (int start = 0; start < 2; ++start) store.send(Actions::LoadingFinished{});
        road.clock->advance(seconds(300));
        QCOMPARE(road.backend->logins, QList<LoginReason>{LoginReason::timer});
        store.send(Actions::CloseTapToPay{DismissalReason::stopped}, [](State& s) { s.isClosed = true; });
    }

    void loginBranches_data() {
        QTest::addColumn<QJsonObject>("login");
        QTest::addColumn<Navigation>("navigation");
        QTest::addColumn<bool>("finished");
        QTest::addColumn<bool>("polls");
        const auto page = [](const char* title, const char* url) {
            return Navigation::navigate({Config::webview({title, QUrl(url)})});
        };
        QTest::newRow("needs enrolment") << Backend::needsEnrollment("https://app.example.com/enrol")
                                         << page("Needs Enrollment", "https://app.example.com/enrol") << false << true;
        QTest::newRow("missing info") << Backend::login(Backend::missingInfo("https://app.example.com/info"))
                                      << page("Has Missing Info", "https://app.example.com/info") << false << true;
        QTest::newRow("pending approval") << Backend::login(Backend::described("MerchantPendingApprovalForTapToPay"))
                                          << screens({Kind::waitingForApprovalForTapToPay}) << true << true;
        QTest::newRow("enablement requested") << Backend::login(Backend::described("PaymentEnablementRequested"))
                                              << screens({Kind::waitingForPaymentEnablement}) << true << true;
        QTest::newRow("not enabled") << Backend::login(Backend::described("NotEnabled")) << screens({Kind::notEnabled})
                                     << true << false;
    }
    // A merchant who cannot charge yet sees why; a pending one is asked again every 3 s, and the
    // same page is not rebuilt.
    void loginBranches() {
        QFETCH(QJsonObject, login);
        QFETCH(Navigation, navigation);
        QFETCH(bool, finished);
        QFETCH(bool, polls);
        Road road;
        road.answer(ResourceID::tokenLogin, login);
        const auto response = loginOf(login);
        auto store = road.store();
        const auto loggingIn = [&](State& s) {
            s.loginState.startLoading();
            s.initialLoad = InitialLoad<Action>::loading(TapToPay::loginLoadingState(false));
            s.loadStart = road.clock->now();
        };
        store.send(Actions::PerformLogin{LoginReason::first}, loggingIn);
        store.receive(Actions::ReceiveLoginPreDelay{loggedIn(response)});
        store.receive(Actions::ReceiveLoginPostDelay{response}, [&](State& s) {
            s.loginState.finish(loggedIn(response));
            s.navigation = navigation;
            if (finished) s.initialLoad = InitialLoad<Action>::finished();
        });
        if (!polls) {
            road.clock->advance(seconds(3));
            QCOMPARE(store.pendingActions(), std::size_t(0));
            return;
        }
        road.clock->advance(milliseconds(2999));
        QCOMPARE(store.pendingActions(), std::size_t(0));
        road.clock->advance(milliseconds(1));
        store.receive(Actions::PerformLogin{LoginReason::polling}, [&](State& s) {
            s.loginState.startLoading();
            if (!finished) s.initialLoad = InitialLoad<Action>::loading(TapToPay::loginLoadingState(false));
            s.loadStart = road.clock->now();
        });
        store.receive(Actions::ReceiveLoginPreDelay{loggedIn(response)});
        store.receive(Actions::ReceiveLoginPostDelay{response},
                      [&](State& s) { s.loginState.finish(loggedIn(response)); });
        QCOMPARE(road.backend->logins, (QList<LoginReason>{LoginReason::first, LoginReason::polling}));
        // The flow's end stops the polling.
        store.endEffects();
        road.clock->advance(seconds(3));
        QCOMPARE(road.backend->logins.size(), 2);
    }

    void loginFailures_data() {
        QTest::addColumn<APIError>("error");
        QTest::addColumn<int>("closesWith");
        QTest::newRow("not authorized") << APIError::notAuthorized() << int(DismissalReason::notAuthorized);
        QTest::newRow("forbidden") << APIError::forbidden() << int(DismissalReason::forbidden);
        QTest::newRow("connection lost") << connectionLost() << -1;
    }
    // A refusal closes the flow; any other failure shows the login's failure with its retry.
    void loginFailures() {
        QFETCH(APIError, error);
        QFETCH(int, closesWith);
        Road road;
        road.backend->fail(ResourceID::tokenLogin, error);
        auto store = road.store();
        store.send(Actions::PerformLogin{LoginReason::first}, [&](State& s) {
            s.loginState.startLoading();
            s.initialLoad = InitialLoad<Action>::loading(TapToPay::loginLoadingState(false));
            s.loadStart = road.clock->now();
        });
        const auto failure = Result<LoginResponse, APIError>::failure(error);
        if (closesWith >= 0) {
            store.receive(Actions::ReceiveLoginPreDelay{failure});
            store.receive(Actions::CloseTapToPay{DismissalReason(closesWith)}, [](State& s) { s.isClosed = true; });
            QCOMPARE(road.dismissals, QList<DismissalReason>{DismissalReason(closesWith)});
            QVERIFY(road.trackedEvents.isEmpty());
            return;
        }
        store.receiveWhere([&](const Action& a) { return failedWith(a, error.kind()); },
                           [&](State& s) {
                               s.loginState.finish(failure);
                               s.initialLoad = InitialLoad<Action>::loading(TapToPay::loginLoadingState(true));
                           });
        QCOMPARE(road.trackedEvents, QStringList{kInternalError});
        QCOMPARE(store.state().initialLoad.loadingState()->retryAction,
                 Action(Actions::PerformLogin{LoginReason::retry}));
    }

    // A poll that fails (a lost connection) keeps the waiting screen polling, each wait twice the
    // last up to a minute; once the backend answers again the screen moves on.
    void failedPollsKeepPolling() {
        Road road;
        const auto waitingLogin = loginOf(Backend::login(Backend::described("MerchantPendingApprovalForTapToPay")));
        road.answer(ResourceID::tokenLogin, Backend::login(Backend::described("MerchantPendingApprovalForTapToPay")));
        auto store = road.store();
        store.send(Actions::PerformLogin{LoginReason::first}, [&](State& s) {
            s.loginState.startLoading();
            s.initialLoad = InitialLoad<Action>::loading(TapToPay::loginLoadingState(false));
            s.loadStart = road.clock->now();
        });
        store.receive(Actions::ReceiveLoginPreDelay{loggedIn(waitingLogin)});
        store.receive(Actions::ReceiveLoginPostDelay{waitingLogin}, [&](State& s) {
            s.loginState.finish(loggedIn(waitingLogin));
            s.navigation = screens({Kind::waitingForApprovalForTapToPay});
            s.initialLoad = InitialLoad<Action>::finished();
        });

        road.backend->fail(ResourceID::tokenLogin, connectionLost());
        // The waiting screen's load is finished and stays so through the polls.
        const auto polling = [&](State& s) {
            s.loginState.startLoading();
            s.loadStart = road.clock->now();
        };
        const auto waitForPoll = [&](int seconds) {
            road.clock->advance(milliseconds(seconds * 1000 - 1));
            QCOMPARE(store.pendingActions(), std::size_t(0));
            road.clock->advance(milliseconds(1));
            store.receive(Actions::PerformLogin{LoginReason::polling}, polling);
        };
        int failed = 0;
        for (const int seconds : {3, 6, 12, 24, 48, 60, 60}) {
            waitForPoll(seconds);
            ++failed;
            store.receiveWhere([](const Action& a) { return failedWith(a, APIError::Kind::network); },
                               [&](State& s) {
                                   s.loginState.finish(Result<LoginResponse, APIError>::failure(connectionLost()));
                                   s.failedPolls = failed;
                               });
            QCOMPARE(store.state().navigation, screens({Kind::waitingForApprovalForTapToPay}));
        }

        // The backend is back and the merchant was approved: the wait ends.
        const auto approved =
            loginOf(Backend::login(Backend::enabled(Backend::fiservCredential(), false), std::nullopt));
        road.answer(ResourceID::tokenLogin,
                    Backend::login(Backend::enabled(Backend::fiservCredential(), false), std::nullopt));
        waitForPoll(60);
        store.receive(Actions::ReceiveLoginPreDelay{loggedIn(approved)});
        store.receive(Actions::ReceiveLoginPostDelay{approved}, [&](State& s) {
            s.loginState.finish(loggedIn(approved));
            s.failedPolls = 0;
            s.isSalesTaxEnabled = false;
            s.taxRate = Decimal::literal("0.03");
        });
        // The set-up's failure screen is the processor tests' business; here only that it comes.
        store.receive(Actions::SetupProcessor{}, [&](State& s) { s = store.state(); });
        QCOMPARE(road.backend->logins.size(), qsizetype(9));
    }

    // On a device never onboarded: the card education, then the set-up screen stays 5 s before
    // the reader is ready, and the device is onboarded from then on.
    void firstLaunchOnboards() {
        Road road;
        auto store = road.store(State::initial(false), false);
        const auto login = enabledLogin(Backend::enabled(), std::nullopt);
        store.send(Actions::ReceiveLoginPostDelay{login}, [&](State& s) {
            s.loginState.finish(loggedIn(login));
            s.isSalesTaxEnabled = false;
            s.taxRate = Decimal::literal("0.03");
            s.navigation = screens({Kind::cardEducation});
            s.initialLoad = InitialLoad<Action>::finished();
        });
        store.send(Actions::PhoneEducation{}, [](State& s) { s.navigation = screens({Kind::phoneEducation}); });
        store.send(Actions::FirstTimeSetup{}, [](State& s) { s.navigation = screens({Kind::firstTimeSetup}); });
        store.receive(Actions::SetupProcessor{});
        store.receive(Actions::ReceiveProcessor{Result<Nothing, APIError>::success({})});
        store.receive(Actions::PrepareTapToPay{});
        store.receive(Actions::FirstTimeReaderReady{}, [](State& s) { s.isPreviouslyOnboarded = true; });
        QVERIFY(store.environment().defaults.isPreviouslyOnboarded());
        road.clock->advance(milliseconds(4999));
        QCOMPARE(store.pendingActions(), std::size_t(0));
        road.clock->advance(milliseconds(1));
        store.receive(Actions::ReaderReady{});
        store.receive(Actions::LoadingFinished{}, [](State& s) { s.navigation = screens({Kind::presale}); });
        store.send(Actions::CloseTapToPay{DismissalReason::userInitiated}, [](State& s) { s.isClosed = true; });
    }

    void firstTimeSetupFailureIsShown_data() {
        QTest::addColumn<bool>("withTerminal");
        QTest::newRow("processor set-up fails") << true;
        QTest::newRow("no terminal") << false;
    }
    // On a device never onboarded a failed set-up shows its failure, not "Please wait" for ever;
    // its retry sets the processor up again.
    void firstTimeSetupFailureIsShown() {
        QFETCH(bool, withTerminal);
        Road road;
        road.scriptedFiserv->setupResult = Result<Nothing, APIError>::failure(connectionLost());
        State onboarding = presale(enabledLogin(Backend::enabled(Backend::fiservCredential(), withTerminal)));
        onboarding.navigation = screens({Kind::phoneEducation});
        auto store = road.store(onboarding, false);
        const auto failed =
            InitialLoad<Action>::loading(TapToPay::loadingState(kSettingUp, Actions::SetupProcessor{}, true));
        store.send(Actions::FirstTimeSetup{}, [](State& s) { s.navigation = screens({Kind::firstTimeSetup}); });
        if (withTerminal) {
            store.receive(Actions::SetupProcessor{});
            store.receive(Actions::ReceiveProcessor{Result<Nothing, APIError>::failure(connectionLost())},
                          [&](State& s) {
                              s.initialLoad = failed;
                              s.navigation = screens({Kind::loading});
                          });
            QVERIFY(road.trackedEvents.isEmpty());
        } else {
            store.receive(Actions::SetupProcessor{}, [&](State& s) {
                s.initialLoad = failed;
                s.navigation = screens({Kind::loading});
            });
            QCOMPARE(road.trackedEvents, QStringList{kInternalError});
            QCOMPARE(road.scriptedFiserv->setupCalls, 0);
            return;
        }

        road.scriptedFiserv->setupResult = Result<Nothing, APIError>::success({});
        store.send(Actions::SetupProcessor{}, [](State& s) {
            s.initialLoad =
                InitialLoad<Action>::loading(TapToPay::loadingState(kSettingUp, Actions::SetupProcessor{}, false));
        });
        store.receive(Actions::ReceiveProcessor{Result<Nothing, APIError>::success({})});
        store.receive(Actions::PrepareTapToPay{});
        store.receive(Actions::FirstTimeReaderReady{}, [](State& s) { s.isPreviouslyOnboarded = true; });
        road.clock->advance(seconds(5));
        store.receive(Actions::ReaderReady{});
        store.receive(Actions::LoadingFinished{}, [](State& s) {
            s.navigation = screens({Kind::presale});
            s.initialLoad = InitialLoad<Action>::finished();
        });
        QCOMPARE(road.scriptedFiserv->setupCalls, 2);
        store.send(Actions::CloseTapToPay{DismissalReason::userInitiated}, [](State& s) { s.isClosed = true; });
    }

    // A charge with tax: the backend creates it, the processor reads the card, the backend records
    // the sale; the postsale screen shows it, and Done goes back to an empty charge screen.
    void saleRoad() {
        Road road;
        road.answer(ResourceID::createTransaction, Backend::created());
        road.answer(ResourceID::syncTransaction, Backend::transaction("10.83"));
        auto store = road.store(presale());
        typeAmount(store, "10.00");
        store.send(Actions::EnableSalesTaxForThisTransaction{true},
                   [](State& s) { s.isSalesTaxEnabledForThisTransaction = true; });
        store.receive(Actions::CalculateSalesTax{}, [](State& s) { s.salesTaxAmount = Decimal::literal("0.83"); });
        startTapToPay(store, {Decimal::literal("10.83"), std::nullopt, Decimal::literal("0.83")});
        store.receive(Actions::PerformSaleComplete{approved()}, saleApproved);
        store.receive(Actions::TransactionComplete{recorded()}, showsRecorded());

        const auto created = road.backend->requestsTo(ResourceID::createTransaction);
        QCOMPARE(created.size(), 1);
        const auto create = sent<Resource::CreateTransaction>(created[0]).request;
        QCOMPARE(create.amount, Decimal::literal("10.83"));
        QCOMPARE(create.salesTaxAmount, std::optional(Decimal::literal("0.83")));
        QCOMPARE(create.tipAmount, std::nullopt);
        QCOMPARE(road.scriptedFiserv->saleAmounts, QList<Decimal>{Decimal::literal("10.83")});
        const auto synced = road.backend->requestsTo(ResourceID::syncTransaction);
        QCOMPARE(synced.size(), 1);
        const auto sync = sent<Resource::SyncTransaction>(synced[0]).request;
        QCOMPARE(sync.transactionID, QStringLiteral("PROC-77"));
        QCOMPARE(sync.emvData, std::optional(emvData()));

        store.send(Actions::Postsale{Postsale::Actions::TransactionDetails{TransactionDetails::Actions::Done{}}});
        store.receive(Actions::ResetPaymentState{true, true}, [](State& s) {
            s.navigation = screens({Kind::presale});
            s.paymentAmountInput = PaymentAmount::empty();
            s.salesTaxAmount.reset();
            s.postsaleState.reset();
        });
        store.receive(Actions::CalculateSalesTax{}, [](State& s) { s.salesTaxAmount = Decimal(0); });
    }

    void saleFailures_data() {
        QTest::addColumn<int>("status");
        QTest::newRow("create refused") << 403;
        QTest::newRow("create fails") << 500;
    }
    // No card is read for a charge the backend did not create; a refusal closes the flow, a
    // failure shows the card whose Try Again keeps the charge.
    void saleFailures() {
        QFETCH(int, status);
        Road road;
        if (status == 403) road.backend->fail(ResourceID::createTransaction, APIError::forbidden());
        else road.refuse(ResourceID::createTransaction, status);
        auto store = road.store(presale());
        typeAmount(store, "10.00");
        startTapToPay(store, plain("10.00"));
        const auto failure = [](State& s) { s.isSaleInProgress = false; };
        if (status == 403) {
            store.receive(Actions::PerformSaleComplete{Result<ProcessorSale, APIError>::failure(APIError::forbidden())},
                          failure);
            store.receive(Actions::CloseTapToPay{DismissalReason::forbidden}, [](State& s) { s.isClosed = true; });
            QCOMPARE(road.dismissals, QList<DismissalReason>{DismissalReason::forbidden});
        } else {
            store.receiveWhere([](const Action& a) { return failedWith(a, APIError::Kind::response); }, failure);
            store.receiveWhere([](const Action& a) { return failedWith(a, APIError::Kind::response); },
                               [](State& s) {
                                   s.postsaleState = Postsale::State{std::nullopt, Postsale::State::Failure::failed};
                                   s.navigation = postsale(false);
                               });
            store.send(Actions::Postsale{Postsale::Actions::RetryTransaction{}});
            store.receive(Actions::RetryTransaction{}, [](State& s) { s.navigation = screens({Kind::presale}); });
            QCOMPARE(store.state().paymentAmountInput, amount("10.00"));
        }
        QVERIFY(road.scriptedFiserv->saleAmounts.isEmpty());
        QVERIFY(road.backend->requestsTo(ResourceID::syncTransaction).isEmpty());
    }

    // A decline keeps the charge on the charge screen with its code; a read the customer
    // cancelled offers the cancellation support instead of a failure.
    void declineAndCancelledRead() {
        Road road;
        road.answer(ResourceID::createTransaction, Backend::created());
        road.scriptedFiserv->saleError = declined();
        auto store = road.store(presale());
        typeAmount(store, "10.00");
        startTapToPay(store, plain("10.00"));
        const auto code = *declined().processorError()->declinedResponseCode();
        store.receive(Actions::PerformSaleComplete{Result<ProcessorSale, APIError>::failure(declined())},
                      [](State& s) { s.isSaleInProgress = false; });
        store.receive(Actions::TransactionDeclined{code}, [&](State& s) {
            s.responseCode = code;
            s.isShowingTransactionDeclined = true;
            s.navigation = screens({Kind::presale});
        });
        QVERIFY(road.backend->requestsTo(ResourceID::syncTransaction).isEmpty());

        store.send(Actions::ShowTransactionDeclined{false}, [](State& s) { s.isShowingTransactionDeclined = false; });
        road.scriptedFiserv->saleError = readCancelled();
        store.send(Actions::StartTransaction{});
        store.receive(Actions::StartTapToPayTransaction{plain("10.00")}, [](State& s) {
            s.responseCode.reset();
            s.navigation = screens({Kind::presale, Kind::tapToPay});
            s.isSaleInProgress = true;
        });
        store.receive(Actions::PerformSaleComplete{Result<ProcessorSale, APIError>::failure(readCancelled())},
                      [](State& s) { s.isSaleInProgress = false; });
        // A failed read is recorded as such; its answer is the backend's failure.
        road.refuse(ResourceID::syncTransaction, 500);
        QCOMPARE(road.trackedEvents, QStringList{kInternalError});
        store.receive(Actions::TransactionComplete{Result<Transaction, APIError>::failure(readCancelled())});
        store.receive(Actions::ShowCancellationSupport{}, [](State& s) {
            s.navigation = screens({Kind::presale, Kind::cancellationSupport});
        });
        QCOMPARE(store.state().postsaleState, std::nullopt);
    }

    // The card was charged but the backend did not record it: Try Again records the same sale and
    // never charges again.
    void approvedSaleWhoseSyncFailsIsNeverChargedTwice() {
        Road road;
        road.answer(ResourceID::createTransaction, Backend::created());
        road.backend->fail(ResourceID::syncTransaction, connectionLost());
        auto store = road.store(presale());
        typeAmount(store, "10.00");
        startTapToPay(store, plain("10.00"));
        const auto logged = Log::shared().entries().size();
        store.receive(Actions::PerformSaleComplete{approved()}, saleApproved);
        store.receive(
            Actions::TransactionComplete{Result<Transaction, APIError>::failure(connectionLost())}, [](State& s) {
                s.postsaleState = Postsale::State{std::nullopt, Postsale::State::Failure::approvedButUnrecorded};
                s.navigation = postsale(false);
            });
        // The failed record names the sale; the flow keeps it, so it is no error yet.
        const auto named = linesNamingTheSale(logged, false);
        QCOMPARE(named.size(), 1);
        QVERIFY2(named[0].contains(QStringLiteral("not recorded yet")), qPrintable(named[0]));
        checkNamesTheSaleOnly(named);
        QCOMPARE(linesNamingTheSale(logged).size(), 0);

        road.answer(ResourceID::syncTransaction, Backend::transaction("10.00"));
        store.send(Actions::Postsale{Postsale::Actions::RetryTransaction{}});
        store.receive(Actions::RetryTransaction{}, [](State& s) {
            s.navigation = screens({Kind::presale, Kind::tapToPay});
        });
        store.receive(Actions::TransactionComplete{recorded("10.00")}, showsRecorded("10.00"));
        QCOMPARE(road.scriptedFiserv->saleAmounts.size(), 1);
        QCOMPARE(road.backend->requestsTo(ResourceID::createTransaction).size(), 1);
        const auto syncs = road.backend->requestsTo(ResourceID::syncTransaction);
        QCOMPARE(syncs.size(), 2);
        QCOMPARE(syncs[1], syncs[0]);
    }

    // A kept sale never takes over the next customer's charge: it is recorded on its own first,
    // and the new amount is read from the card.
    void keptSaleIsSyncedBeforeTheNextCharge() {
        Road road;
        road.answer(ResourceID::createTransaction, Backend::created());
        road.answer(ResourceID::syncTransaction, Backend::transaction("25.00"));
        State kept = presale();
        kept.unsyncedSales = {approvedSale()};
        auto store = road.store(kept);
        typeAmount(store, "25.00");
        startTapToPay(store, plain("25.00"));
        store.receive(Actions::ReceiveKeptSaleSync{recorded("25.00")}, [](State& s) { s.unsyncedSales.clear(); });
        store.receive(Actions::PerformSaleComplete{approved()}, saleApproved);
        store.receive(Actions::TransactionComplete{recorded("25.00")}, showsRecorded("25.00"));
        QCOMPARE(road.scriptedFiserv->saleAmounts, QList<Decimal>{Decimal::literal("25.00")});
        // The kept sale's record before the new card read, then the new sale's.
        QList<ResourceID> order;
        for (const auto& r : road.backend->requests) order << r.id();
        QCOMPARE(order, (QList<ResourceID>{ResourceID::syncTransaction, ResourceID::createTransaction,
                                           ResourceID::syncTransaction}));
    }

    // A close that comes while kept sales are recorded ahead of a new charge ends that charge
    // there: no transaction is created and no card is read for a flow that is gone.
    void closeBeforeTheNextChargeReadsNoCard() {
        Road road;
        road.answer(ResourceID::createTransaction, Backend::created());
        road.answer(ResourceID::syncTransaction, Backend::transaction("25.00"), seconds(1));
        State kept = presale();
        kept.unsyncedSales = {approvedSale()};
        auto store = road.store(kept);
        typeAmount(store, "25.00");
        startTapToPay(store, plain("25.00"));
        store.send(Actions::CloseTapToPay{DismissalReason::userInitiated}, [](State& s) { s.isClosed = true; });
        store.endEffects();
        road.clock->advance(seconds(1));
        QCOMPARE(road.backend->requestsTo(ResourceID::syncTransaction).size(), 1);
        QCOMPARE(road.backend->requestsTo(ResourceID::createTransaction).size(), 0);
        QVERIFY(road.scriptedFiserv->saleAmounts.isEmpty());
    }

    // A double tap on Charge, on either road, starts one charge; the next charge after it runs again.
    void secondChargeWhileOneRunsIsIgnored() {
        Road road;
        road.answer(ResourceID::createTransaction, Backend::created(), seconds(1));
        road.answer(ResourceID::syncTransaction, Backend::transaction("10.00"));
        road.answer(ResourceID::createDirectPaymentTransaction, Backend::transaction("10.00"), seconds(1));
        auto store = road.store(presale());
        typeAmount(store, "10.00");
        startTapToPay(store, plain("10.00"));
        store.send(Actions::StartTransaction{});
        store.receive(Actions::StartTapToPayTransaction{plain("10.00")});
        road.clock->advance(seconds(1));
        store.receive(Actions::PerformSaleComplete{approved()}, saleApproved);
        store.receive(Actions::TransactionComplete{recorded("10.00")}, showsRecorded("10.00"));
        QCOMPARE(road.backend->requestsTo(ResourceID::createTransaction).size(), 1);
        QCOMPARE(road.scriptedFiserv->saleAmounts.size(), 1);

        store.send(Actions::ResetPaymentState{true, false}, [](State& s) {
            s.navigation = screens({Kind::presale});
            s.postsaleState.reset();
        });
        store.receive(Actions::CalculateSalesTax{});
        startKeyed(store, "12/27");
        store.receive(Actions::StartManualCardEntryTransaction{plain("10.00")}, [](State& s) {
            s.isSaleInProgress = true;
            s.chargeAttempt = ChargeAttempt{TransactionType::manualCardEntry, std::nullopt};
        });
        store.send(Actions::StartTransaction{});
        store.receive(Actions::StartManualCardEntryTransaction{plain("10.00")});
        road.clock->advance(seconds(1));
        store.receive(Actions::TransactionComplete{recorded("10.00")}, showsRecorded("10.00"));
        QCOMPARE(road.backend->requestsTo(ResourceID::createDirectPaymentTransaction).size(), 1);
    }

    void keyedExpiry_data() {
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
    // The keyed charge sends the expiry as typed, never the card number; a card it cannot
    // charge ends the processing screen at once with its failure, and nothing goes out.
    void keyedExpiry() {
        QFETCH(QString, expiry);
        QFETCH(bool, withCardRef);
        QFETCH(QString, month);
        QFETCH(QString, year);
        Road road;
        road.answer(ResourceID::createDirectPaymentTransaction, Backend::transaction("10.00"));
        auto store = road.store(presale());
        typeAmount(store, "10.00");
        startKeyed(store, expiry, withCardRef);
        if (month.isEmpty()) {
            const auto aborted = ManualCardEntryError::of(ManualCardEntryError::Kind::missingSettingsOrDetails);
            store.receive(Actions::StartManualCardEntryTransaction{plain("10.00")});
            store.receive(Actions::ManualCardEntryFailed{aborted}, [&](State& s) {
                s.manualCardEntryError = aborted;
                s.isShowingTransactionDeclined = true;
                s.navigation = screens({Kind::presale, Kind::manualCardEntry});
            });
            QCOMPARE(road.trackedEvents.size(), 1);
            QVERIFY(road.backend->requests.isEmpty());
            return;
        }
        store.receive(Actions::StartManualCardEntryTransaction{plain("10.00")}, [](State& s) {
            s.isSaleInProgress = true;
            s.chargeAttempt = ChargeAttempt{TransactionType::manualCardEntry, std::nullopt};
        });
        store.receive(Actions::TransactionComplete{recorded("10.00")}, showsRecorded("10.00"));
        const auto payments = road.backend->requestsTo(ResourceID::createDirectPaymentTransaction);
        QCOMPARE(payments.size(), 1);
        const auto payment = sent<Resource::CreateDirectPaymentTransaction>(payments[0]).request;
        QCOMPARE(payment.expMonth, month);
        QCOMPARE(payment.expYear, year);
        QCOMPARE(payment.cardRef, QStringLiteral("CARDREF-1"));
        QCOMPARE(payment.kountSessionId, QStringLiteral("KOUNT-1"));
        QVERIFY(!payments[0].body()->contains(QStringLiteral("cardNumber")));
    }

    // A keyed charge that went out and got no answer may have charged the card: its card says so
    // and leads to the payments, with the charge screen behind them back at $0, not to a second
    // charge. A refusal keeps the plain failure and the charge for Try Again.
    void keyedChargeWithoutAnswer_data() {
        QTest::addColumn<APIError>("error");
        QTest::addColumn<Postsale::State::Failure>("failure");
        QTest::newRow("dropped after sending") << connectionLost() << Postsale::State::Failure::outcomeUnknown;
        QTest::newRow("answer cut short")
            << APIError::decoding(DecodingError{"data", "cut short"}) << Postsale::State::Failure::outcomeUnknown;
        QTest::newRow("refused") << APIError::response(ResponseError{500, QStringLiteral("failed"), std::nullopt})
                                 << Postsale::State::Failure::failed;
    }
    void keyedChargeWithoutAnswer() {
        QFETCH(APIError, error);
        QFETCH(Postsale::State::Failure, failure);
        Road road;
        road.backend->fail(ResourceID::createDirectPaymentTransaction, error);
        road.answer(ResourceID::transactions, QJsonArray{Backend::transaction()});
        auto store = road.store(presale());
        typeAmount(store, "10.00");
        startKeyed(store, "12/27");
        store.receive(Actions::StartManualCardEntryTransaction{plain("10.00")}, [](State& s) {
            s.isSaleInProgress = true;
            s.chargeAttempt = ChargeAttempt{TransactionType::manualCardEntry, std::nullopt};
        });
        const bool unknown = failure == Postsale::State::Failure::outcomeUnknown;
        store.receive(Actions::TransactionComplete{Result<Transaction, APIError>::failure(error)}, [&](State& s) {
            s.isSaleInProgress = false;
            s.postsaleState = Postsale::State{std::nullopt, failure};
            s.navigation = postsale(false);
            // The typed card is forgotten at once: nothing can charge it again.
            if (unknown) {
                s.cardRef.reset();
                s.kountSessionID.reset();
                s.manualCardEntryDetails.reset();
            }
        });
        store.send(Actions::Postsale{Postsale::Actions::RetryTransaction{}});
        if (unknown) {
            store.receive(Actions::RetryTransaction{}, [](State& s) {
                s.navigation = screens({Kind::presale, Kind::transactions});
            });
            store.receive(Actions::ResetPaymentState{false, true}, [](State& s) {
                s.paymentAmountInput = PaymentAmount::empty();
                s.postsaleState.reset();
            });
            store.receive(Actions::FetchTransactions{}, [](State& s) { s.transactionsState.startLoading(); });
            store.receive(Actions::CalculateSalesTax{});
            const auto list = Result<QList<Transaction>, APIError>::success({transactionOf(Backend::transaction())});
            store.receive(Actions::ReceiveTransactionsResponse{list},
                          [&](State& s) { s.transactionsState.finish(list); });
            // Back on the charge screen, Charge has nothing to charge.
            QVERIFY(!store.state().paymentAmountInput.isValid);
        } else {
            store.receive(Actions::RetryTransaction{}, [](State& s) { s.navigation = screens({Kind::presale}); });
        }
        QCOMPARE(road.backend->requestsTo(ResourceID::createDirectPaymentTransaction).size(), 1);
    }

    // A keyed charge that the backend answers with a payment it did not take is a decline: the
    // card form with the declined sheet, never the success summary, with or without a kept sale.
    void keyedChargeAnsweredUnpaid_data() {
        QTest::addColumn<QString>("status");
        QTest::addColumn<bool>("keptSale");
        QTest::newRow("declined") << "Declined" << false;
        QTest::newRow("declined, older sale kept") << "Declined" << true;
        QTest::newRow("voided") << "Voided" << false;
        QTest::newRow("refunded") << "Refunded" << false;
    }
    void keyedChargeAnsweredUnpaid() {
        QFETCH(QString, status);
        QFETCH(bool, keptSale);
        Road road;
        auto answer = Backend::transaction("25.00");
        answer["status"] = status;
        road.answer(ResourceID::createDirectPaymentTransaction, answer);
        road.answer(ResourceID::syncTransaction, Backend::transaction("10.83"));
        State start = presale();
        if (keptSale) start.unsyncedSales = {approvedSale()};
        auto store = road.store(start);
        typeAmount(store, "25.00");
        startKeyed(store, "12/27");
        store.receive(Actions::StartManualCardEntryTransaction{plain("25.00")}, [](State& s) {
            s.isSaleInProgress = true;
            s.chargeAttempt = ChargeAttempt{TransactionType::manualCardEntry, std::nullopt};
        });
        if (keptSale)
            store.receive(Actions::ReceiveKeptSaleSync{recorded()}, [](State& s) { s.unsyncedSales.clear(); });
        store.receive(Actions::TransactionComplete{Result<Transaction, APIError>::success(transactionOf(answer))},
                      [](State& s) {
                          s.isSaleInProgress = false;
                          s.isShowingTransactionDeclined = true;
                          s.navigation = screens({Kind::presale, Kind::manualCardEntry});
                      });
        QVERIFY(!store.state().postsaleState);
    }

    // Paid means paid, over every road that can show a charge as paid: success only on an answer
    // that says paid in words the kit knows; a decline only on a known unpaid answer; an answer
    // that may have moved money (a 5xx, a dropped or timed-out answer, an unreadable body, a
    // status the kit does not know) shows "Payment Status Unknown", whose Check Payments leads to
    // the payments with the amount back at $0 and the typed card forgotten, so Charge sends
    // nothing. A plain refusal keeps the charge for Try Again.
    void chargeIsPaidOnlyOnAKnownPaidAnswer_data() {
        QTest::addColumn<ChargeRoad>("road");
        QTest::addColumn<Shown>("shown");
        for (const char* paid : {"Settled", "Cancelable", "Refundable"})
            QTest::addRow("keyed, 200 \"%s\"", paid) << keyedWithStatus(paid) << Shown::paid;
        for (const char* unpaid : {"Declined", "Voided", "Canceled", "Refunded"})
            QTest::addRow("keyed, 200 \"%s\"", unpaid) << keyedWithStatus(unpaid) << Shown::declined;
        for (const char* unknown : {"Pending", "Failed", "declined", "Unknown", "settled", "SETTLED", ""})
            QTest::addRow("keyed, 200 \"%s\"", unknown) << keyedWithStatus(unknown) << Shown::unknown;
        QTest::newRow("keyed, 500 failed envelope") << keyedAnswered(500, Backend::failed(500)) << Shown::unknown;
        QTest::newRow("keyed, 502 text") << keyedAnswered(502, "Bad Gateway") << Shown::unknown;
        QTest::newRow("keyed, 503 settled")
            << keyedAnswered(503, Backend::envelope(Backend::transaction())) << Shown::unknown;
        QTest::newRow("keyed, 200 unreadable") << keyedAnswered(200, "{\"id\":") << Shown::unknown;
        // A status given twice contradicts itself, whichever comes last.
        for (const auto& [first, last] : {std::pair{"Declined", "Settled"}, std::pair{"Settled", "Declined"}}) {
            auto transaction = Backend::transaction();
            transaction["status"] = last;
            const QByteArray once = QByteArray("\"status\":\"") + last + "\"";
            QTest::addRow("keyed, 200 \"%s\" then \"%s\"", first, last)
                << keyedAnswered(
                       200,
                       Backend::envelope(transaction).replace(once, QByteArray("\"status\":\"") + first + "\"," + once))
                << Shown::unknown;
        }
        QTest::newRow("keyed, dropped") << keyedFailing(connectionLost()) << Shown::unknown;
        QTest::newRow("keyed, timed out")
            << keyedFailing(APIError::network({QNetworkReply::TimeoutError, "t"})) << Shown::unknown;
        QTest::newRow("keyed, 400 failed envelope") << keyedAnswered(400, Backend::failed(400)) << Shown::failed;
        QTest::newRow("keyed, connection refused")
            << keyedFailing(APIError::network({QNetworkReply::ConnectionRefusedError, "r"})) << Shown::failed;
        // Paid only under a 2xx: a paid body under any other status contradicts itself. A decline
        // or a status the kit does not know under it reads as it says.
        const auto keyedStatusAndBody = [](int status, const char* text) {
            auto transaction = Backend::transaction();
            transaction["status"] = text;
            return keyedAnswered(status, Backend::envelope(transaction));
        };
        QTest::newRow("keyed, 201 \"Settled\"") << keyedStatusAndBody(201, "Settled") << Shown::paid;
        for (const int status : {101, 301, 302, 304, 409, 422, 499}) {
            QTest::addRow("keyed, %d \"Settled\"", status) << keyedStatusAndBody(status, "Settled") << Shown::unknown;
            QTest::addRow("keyed, %d \"Refundable\"", status)
                << keyedStatusAndBody(status, "Refundable") << Shown::unknown;
        }
        for (const int status : {302, 409, 422})
            QTest::addRow("keyed, %d \"Declined\"", status)
                << keyedStatusAndBody(status, "Declined") << Shown::declined;
        QTest::newRow("keyed, 409 \"Pending\"") << keyedStatusAndBody(409, "Pending") << Shown::unknown;

        const auto syncFails = [](const APIError& e) {
            return [e](Test::TestBackend& b) { b.fail(ResourceID::syncTransaction, e); };
        };
        QTest::newRow("Tap to Pay, approved, recorded") << tapToPay(std::nullopt, syncRecorded) << Shown::paid;
        QTest::newRow("Tap to Pay, declined") << tapToPay(declined(), syncRecorded) << Shown::declined;
        QTest::newRow("Tap to Pay, processor 5xx or dropped")
            << tapToPay(processorWithoutOutcome(), syncRecorded) << Shown::unknown;
        QTest::newRow("Tap to Pay, processor answer without status")
            << tapToPay(APIError::processor(ProcessorError::missingValue()), syncRecorded) << Shown::unknown;
        QTest::newRow("Tap to Pay, approved, sync 500") << tapToPay(std::nullopt, [](Test::TestBackend& b) {
            b.answer(ResourceID::syncTransaction, Backend::failed(500), 500);
        }) << Shown::approvedButUnrecorded;
        QTest::newRow("Tap to Pay, approved, sync dropped")
            << tapToPay(std::nullopt, syncFails(connectionLost())) << Shown::approvedButUnrecorded;
        // A sale is recorded, or created, only under a 2xx: a success under any other status is not
        // believed. The card is then charged once, and read only for a sale the backend created.
        for (const int status : {302, 409, 503})
            QTest::addRow("Tap to Pay, approved, sync %d answered as recorded", status)
                << tapToPay(std::nullopt,
                            [status](Test::TestBackend& b) {
                                b.answer(ResourceID::syncTransaction, Backend::envelope(Backend::transaction()),
                                         status);
                            })
                << Shown::approvedButUnrecorded;
        for (const int status : {302, 409, 503})
            QTest::addRow("Tap to Pay, create %d answered as created: no card read", status)
                << tapToPay(std::nullopt, syncRecorded,
                            [status](Test::TestBackend& b) {
                                b.answer(ResourceID::createTransaction, Backend::envelope(Backend::created()), status);
                            })
                << Shown::failed;
        QTest::newRow("Tap to Pay, create 500: no card read")
            << tapToPay(
                   std::nullopt, syncRecorded,
                   [](Test::TestBackend& b) { b.answer(ResourceID::createTransaction, Backend::failed(500), 500); })
            << Shown::failed;
    }
    void chargeIsPaidOnlyOnAKnownPaidAnswer() {
        QFETCH(ChargeRoad, road);
        QFETCH(Shown, shown);
        Flow flow;
        QVERIFY(flow.reachPresale());
        road.answer(flow);
        flow.backend->answer(ResourceID::transactions, Backend::envelope(QJsonArray{Backend::transaction()}));
        const auto charges = [&] {
            return road.keyed ? flow.backend->requestsTo(ResourceID::createDirectPaymentTransaction).size()
                              : flow.fiserv->saleAmounts.size();
        };
        flow.send(Actions::PaymentAmountInput{amount("10.00")});
        if (road.keyed) {
            flow.send(Actions::StartManualCardProcessor{typedCard("12/27")});
            flow.send(Actions::SetCardRef{QStringLiteral("CARDREF-1")});
            flow.send(Actions::SetKountSessionID{QStringLiteral("KOUNT-1")});
            flow.send(Actions::SetTransactionType{TransactionType::manualCardEntry});
        }
        flow.send(Actions::StartTransaction{});
        QCOMPARE(shownBy(flow.state()), shown);
        // A Tap to Pay charge the backend did not create reads no card.
        QCOMPARE(charges(), !road.keyed && shown == Shown::failed ? 0 : 1);
        if (shown == Shown::unknown) {
            QVERIFY(!flow.state().cardRef && !flow.state().kountSessionID && !flow.state().manualCardEntryDetails);
            flow.send(Actions::Postsale{Postsale::Actions::RetryTransaction{}});
            QCOMPARE(flow.state().navigation, screens({Kind::presale, Kind::transactions}));
            QVERIFY(!flow.state().paymentAmountInput.isValid);
            if (road.keyed) {
                // Charge again on the keyed road asks for the card, and sends nothing.
                flow.send(Actions::PaymentAmountInput{amount("10.00")});
                flow.send(Actions::StartTransaction{});
                QCOMPARE(charges(), 1);
                QCOMPARE(flow.state().navigation, screens({Kind::presale, Kind::manualCardEntry}));
            }
        } else if (shown == Shown::failed) {
            flow.send(Actions::Postsale{Postsale::Actions::RetryTransaction{}});
            QCOMPARE(flow.state().navigation, screens({Kind::presale}));
            QCOMPARE(flow.state().paymentAmountInput, amount("10.00"));
        }
        flow.send(Actions::CloseTapToPay{DismissalReason::userInitiated});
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
        Road road;
        const APIError refused = APIError::response(ResponseError{500, QStringLiteral("failed"), std::nullopt});
        road.backend->fail(ResourceID::syncTransaction, refused);
        road.backend->fail(ResourceID::createTransaction, refused);
        road.backend->fail(ResourceID::createDirectPaymentTransaction, refused);
        State kept = presale();
        kept.unsyncedSales = {approvedSale()};
        auto store = road.store(kept);
        typeAmount(store, "25.00");
        const auto keptFails = Actions::ReceiveKeptSaleSync{Result<Transaction, APIError>::failure(refused)};
        if (keyed) {
            startKeyed(store, "12/27");
            store.receive(Actions::StartManualCardEntryTransaction{plain("25.00")}, [](State& s) {
                s.isSaleInProgress = true;
                s.chargeAttempt = ChargeAttempt{TransactionType::manualCardEntry, std::nullopt};
            });
            store.receive(keptFails);
        } else {
            startTapToPay(store, plain("25.00"));
            store.receive(keptFails);
            store.receive(Actions::PerformSaleComplete{Result<ProcessorSale, APIError>::failure(refused)},
                          [](State& s) { s.isSaleInProgress = false; });
        }
        store.receive(Actions::TransactionComplete{Result<Transaction, APIError>::failure(refused)}, [](State& s) {
            s.isSaleInProgress = false;
            s.postsaleState = Postsale::State{std::nullopt, Postsale::State::Failure::failed};
            s.navigation = postsale(false);
        });
        QVERIFY(road.scriptedFiserv->saleAmounts.isEmpty());
        const auto syncs = road.backend->requestsTo(ResourceID::syncTransaction).size();
        store.send(Actions::Postsale{Postsale::Actions::RetryTransaction{}});
        store.receive(Actions::RetryTransaction{}, [](State& s) { s.navigation = screens({Kind::presale}); });
        QCOMPARE(road.backend->requestsTo(ResourceID::syncTransaction).size(), syncs);
        QCOMPARE(store.state().unsyncedSales, QList<ProcessorSale>{approvedSale()});
    }

    void outcomeAfterTheFlowEndedIsNamed_data() {
        QTest::addColumn<FlowEnd>("end");
        QTest::addColumn<ReadOutcome>("outcome");
        QTest::addColumn<QStringList>("named"); // what each line naming the sale says, in order
        QTest::addColumn<int>("errors");        // how many of them are errors
        const QList<std::pair<const char*, FlowEnd>> ends{{"closed", FlowEnd::close}, {"gone", FlowEnd::storeGone}};
        for (const auto& [name, end] : ends) {
            const auto row = [&](const char* outcome) -> QTestData& {
                return QTest::addRow("%s, %s", name, outcome) << end;
            };
            row("approved, recorded") << ReadOutcome::recorded << QStringList{"Late approved sale recorded"} << 0;
            row("approved, not recorded") << ReadOutcome::notRecorded << QStringList{"Approved sale not recorded"} << 1;
            row("outcome unknown") << ReadOutcome::unknown << QStringList{"Sale outcome unknown after"} << 1;
            row("declined") << ReadOutcome::declined << QStringList{"Sale declined"} << 0;
        }
        // The quit comes while the card is read: the sale is named at once with its amount, as its
        // outcome may never come. An outcome that comes after it adds what it says; an unknown one
        // adds nothing.
        const QString atQuit = QStringLiteral("Sale outcome unknown: uuid %1, amount 10.00 (the application quit")
                                   .arg(Backend::transactionUuid());
        const auto quits = [](const char* outcome) -> QTestData& {
            return QTest::addRow("application quits, %s", outcome) << FlowEnd::applicationQuits;
        };
        quits("approved, recorded") << ReadOutcome::recorded << QStringList{atQuit, "Late approved sale recorded"} << 1;
        quits("approved, not recorded") << ReadOutcome::notRecorded << QStringList{atQuit, "Approved sale not recorded"}
                                        << 2;
        quits("outcome unknown") << ReadOutcome::unknown << QStringList{atQuit} << 1;
        quits("declined") << ReadOutcome::declined << QStringList{atQuit, "Sale declined"} << 1;
    }
    // The card may be charged once the processor answers: an answer that comes after Close, after
    // the store went (the host deleted the flow) or after the application's quit reaches no screen;
    // an approval is synced once, and each line names the sale by its uuid with its outcome.
    void outcomeAfterTheFlowEndedIsNamed() {
        QFETCH(FlowEnd, end);
        QFETCH(ReadOutcome, outcome);
        QFETCH(QStringList, named);
        QFETCH(int, errors);
        Road road;
        road.answer(ResourceID::createTransaction, Backend::created());
        if (outcome == ReadOutcome::notRecorded) road.backend->fail(ResourceID::syncTransaction, connectionLost());
        else road.answer(ResourceID::syncTransaction, Backend::transaction("10.00"));
        const bool approval = outcome == ReadOutcome::recorded || outcome == ReadOutcome::notRecorded;
        road.fiserv.performSale = [clock = road.clock, outcome](Decimal, QString, QString, QUuid uuid) {
            return answeredAfter(clock, seconds(1), uuid, outcome);
        };
        auto store = road.store(presale());
        SaleRecorder::follow(store.environment().saleRecorder, store.environment().api, store.lifetime());
        typeAmount(store, "10.00");
        startTapToPay(store, plain("10.00"));
        const auto logged = Log::shared().entries().size();
        switch (end) {
        case FlowEnd::close:
            store.send(Actions::CloseTapToPay{DismissalReason::userInitiated}, [](State& s) { s.isClosed = true; });
            QCOMPARE(road.dismissals, QList<DismissalReason>{DismissalReason::userInitiated});
            break;
        case FlowEnd::storeGone: store.endEffects(); break;
        case FlowEnd::applicationQuits:
            QVERIFY(QMetaObject::invokeMethod(QCoreApplication::instance(), "aboutToQuit", Qt::DirectConnection));
            break;
        }
        road.clock->advance(seconds(1));
        QCoreApplication::processEvents();
        QCOMPARE(store.pendingActions(), std::size_t(0));
        const auto syncs = road.backend->requestsTo(ResourceID::syncTransaction);
        QCOMPARE(syncs.size(), approval ? 1 : 0);
        if (approval)
            QCOMPARE(sent<Resource::SyncTransaction>(syncs[0]).request.transactionID, QStringLiteral("PROC-77"));
        const auto lines = linesNamingTheSale(logged, false);
        QCOMPARE(lines.size(), named.size());
        for (qsizetype i = 0; i < named.size(); ++i)
            QVERIFY2(lines[i].contains(named[i]), qPrintable(lines[i] + QStringLiteral(" <> ") + named[i]));
        for (const auto& line : lines) QVERIFY2(!line.contains(emvData()), qPrintable(line));
        if (approval) QVERIFY2(lines.last().contains(QStringLiteral("PROC-77")), qPrintable(lines.last()));
        QCOMPARE(linesNamingTheSale(logged).size(), errors);
        store.endEffects();
    }

    void keyedOutcomeUnknownIsNamed_data() {
        QTest::addColumn<KeyedAnswer>("answer");
        QTest::addColumn<ChargeEnd>("end");
        const auto withStatus = [](const QJsonValue& status) {
            auto transaction = Backend::transaction();
            if (status.isUndefined()) transaction.remove("status");
            else transaction["status"] = status;
            return Backend::envelope(transaction);
        };
        const QByteArray settled = Backend::envelope(Backend::transaction());
        const QList<std::pair<const char*, KeyedAnswer>> answers{
            {"503 settled", {503, settled, std::nullopt, true}},
            {"500 failed envelope", {500, Backend::failed(500), std::nullopt, false}},
            {"502 text", {502, "Bad Gateway", std::nullopt, false}},
            {"409 settled", {409, settled, std::nullopt, true}},
            {"302 settled", {302, settled, std::nullopt, true}},
            {"200 status null", {200, withStatus(QJsonValue::Null), std::nullopt, true}},
            {"200 status a number", {200, withStatus(3), std::nullopt, true}},
            {"200 status an object", {200, withStatus(QJsonObject{{"kind", "Settled"}}), std::nullopt, true}},
            {"200 status missing", {200, withStatus(QJsonValue::Undefined), std::nullopt, true}},
            {"200 \"Pending\"", {200, withStatus("Pending"), std::nullopt, true}},
            {"200 cut short", {200, settled.left(40), std::nullopt, false}},
            {"dropped", {0, {}, connectionLost(), false}},
            {"timed out", {0, {}, APIError::network({QNetworkReply::TimeoutError, "t"}), false}},
        };
        const QList<std::pair<const char*, ChargeEnd>> ends{{"on screen", ChargeEnd::onScreen},
                                                            {"closed", ChargeEnd::close},
                                                            {"store gone", ChargeEnd::storeGone},
                                                            {"application quits", ChargeEnd::applicationQuits}};
        for (const auto& [answerName, answer] : answers)
            for (const auto& [endName, end] : ends) QTest::addRow("%s, %s", answerName, endName) << answer << end;
    }
    // A keyed charge whose outcome is unknown leaves one error line that names the payment,
    // however the flow meets it (on its screen, after Close, with the store gone, or at the
    // application's quit before any answer came): by what the request carried (amount, card brand
    // and last four digits, card reference, session, the time it was sent) and by the uuid an
    // answer gave it; never by the card number or the security code.
    void keyedOutcomeUnknownIsNamed() {
        QFETCH(KeyedAnswer, answer);
        QFETCH(ChargeEnd, end);
        Flow flow;
        QVERIFY(flow.reachPresale());
        SaleRecorder::follow(flow.store->environment().saleRecorder, flow.store->environment().api,
                             flow.store->makeSender().lifetime);
        if (answer.error) flow.backend->fail(ResourceID::createDirectPaymentTransaction, *answer.error, seconds(1));
        else flow.backend->answer(ResourceID::createDirectPaymentTransaction, answer.body, answer.status, seconds(1));
        flow.send(Actions::PaymentAmountInput{amount("10.00")});
        flow.send(Actions::StartManualCardProcessor{typedCard("12/27")});
        flow.send(Actions::SetCardRef{QStringLiteral("CARDREF-1")});
        flow.send(Actions::SetKountSessionID{QStringLiteral("KOUNT-1")});
        flow.send(Actions::SetTransactionType{TransactionType::manualCardEntry});
        const auto logged = Log::shared().entries().size();
        flow.send(Actions::StartTransaction{});
        switch (end) {
        case ChargeEnd::onScreen: break;
        case ChargeEnd::close: flow.send(Actions::CloseTapToPay{DismissalReason::userInitiated}); break;
        case ChargeEnd::storeGone: flow.store.reset(); break;
        case ChargeEnd::applicationQuits:
            QVERIFY(QMetaObject::invokeMethod(QCoreApplication::instance(), "aboutToQuit", Qt::DirectConnection));
            break;
        }
        const auto checkNamed = [&] {
            QStringList lines;
            for (const auto& entry : Log::shared().entries().mid(logged)) {
                const QString& line = entry.line;
                QVERIFY2(!line.contains(QStringLiteral("411111111111")) && !line.contains(QStringLiteral("987")),
                         qPrintable(line));
                if (entry.severity == Log::Severity::error && line.contains(QStringLiteral("CARDREF-1"))) lines << line;
            }
            QCOMPARE(lines.size(), 1);
            for (const char* part : {"Direct payment outcome unknown", "amount 10.00", "card VISA *4242",
                                     "card reference \"CARDREF-1\"", "session \"KOUNT-1\"", "sent 2026-01-01T"})
                QVERIFY2(lines[0].contains(QLatin1String(part)), qPrintable(lines[0] + QStringLiteral(" <> ") + part));
            // The quit comes before the answer: only what the request carried names the payment.
            QCOMPARE(lines[0].contains(Backend::transactionUuid()),
                     answer.givesUuid && end != ChargeEnd::applicationQuits);
        };
        // The quit names the payment at once: its answer may never come.
        if (end == ChargeEnd::applicationQuits) {
            checkNamed();
            if (QTest::currentTestFailed()) return;
        }
        flow.clock->advance(seconds(1));
        QCoreApplication::processEvents();
        QCOMPARE(flow.backend->requestsTo(ResourceID::createDirectPaymentTransaction).size(), 1);
        if (end == ChargeEnd::onScreen) QCOMPARE(shownBy(flow.state()), Shown::unknown);
        checkNamed();
        if (end == ChargeEnd::onScreen) flow.send(Actions::CloseTapToPay{DismissalReason::userInitiated});
    }

    // A keyed charge answered once its flow is over (closed, or its store gone) reaches no
    // screen: one line says how it ended, naming the payment's uuid when the answer holds one.
    void keyedAnswerAfterTheFlowEndedIsNamed_data() {
        QTest::addColumn<bool>("flowGone");
        QTest::addColumn<QString>("status");
        QTest::addColumn<QString>("named");
        for (const bool gone : {false, true}) {
            const char* end = gone ? "gone" : "closed";
            QTest::addRow("%s, paid", end) << gone << "Settled" << QStringLiteral("paid");
            QTest::addRow("%s, declined", end) << gone << "Declined" << QStringLiteral("not paid");
            QTest::addRow("%s, unknown status", end) << gone << "Pending" << QStringLiteral("outcome unknown");
            QTest::addRow("%s, dropped", end) << gone << QString() << QStringLiteral("outcome unknown");
        }
    }
    void keyedAnswerAfterTheFlowEndedIsNamed() {
        QFETCH(bool, flowGone);
        QFETCH(QString, status);
        QFETCH(QString, named);
        Road road;
        auto answer = Backend::transaction("25.00");
        answer["status"] = status;
        if (status.isEmpty())
            road.backend->fail(ResourceID::createDirectPaymentTransaction, connectionLost(), seconds(1));
        else road.answer(ResourceID::createDirectPaymentTransaction, answer, seconds(1));
        auto store = road.store(presale());
        typeAmount(store, "25.00");
        startKeyed(store, "12/27");
        store.receive(Actions::StartManualCardEntryTransaction{plain("25.00")}, [](State& s) {
            s.isSaleInProgress = true;
            s.chargeAttempt = ChargeAttempt{TransactionType::manualCardEntry, std::nullopt};
        });
        const auto logged = Log::shared().entries().size();
        if (flowGone) {
            store.endEffects();
        } else {
            // The closed flow keeps nothing of the typed card; the payment on its way carries it.
            store.send(Actions::CloseTapToPay{DismissalReason::userInitiated}, [](State& s) {
                s.isClosed = true;
                s.manualCardEntryDetails.reset();
                s.cardRef.reset();
                s.kountSessionID.reset();
            });
            QCOMPARE(road.dismissals, QList<DismissalReason>{DismissalReason::userInitiated});
        }
        road.clock->advance(seconds(1));
        QCoreApplication::processEvents();
        QCOMPARE(store.pendingActions(), std::size_t(0));
        QStringList lines;
        for (const auto& entry : Log::shared().entries().mid(logged))
            if (entry.line.contains(QLatin1String("Direct payment"))) lines << entry.line;
        QCOMPARE(lines.size(), 1);
        QVERIFY2(lines[0].contains(named), qPrintable(lines[0]));
        if (!status.isEmpty()) QVERIFY2(lines[0].contains(Backend::transactionUuid()), qPrintable(lines[0]));
        QCOMPARE(road.backend->requestsTo(ResourceID::createDirectPaymentTransaction).size(), 1);
    }

    void closeGivesKeptSalesALastSync_data() {
        QTest::addColumn<AtClose>("atClose");
        QTest::addColumn<bool>("fails");
        QTest::addColumn<APIError>("syncError");
        QTest::addColumn<int>("syncs");
        QTest::addColumn<bool>("refusedForItsToken"); // the first sync is refused with a 401
        QTest::newRow("kept, recorded at close") << AtClose::kept << false << connectionLost() << 1 << false;
        QTest::newRow("kept, not recorded") << AtClose::kept << true << connectionLost() << 1 << false;
        QTest::newRow("running, recorded") << AtClose::running << false << connectionLost() << 1 << false;
        QTest::newRow("running, not recorded") << AtClose::running << true << connectionLost() << 1 << false;
        // Refused for its token once the flow closed, a sync is sent once more after a fresh login:
        // no flow is left to log in again.
        QTest::newRow("running, refused for its token, recorded")
            << AtClose::running << false << connectionLost() << 2 << true;
        QTest::newRow("not authorized") << AtClose::refused << true << APIError::notAuthorized() << 3 << false;
        QTest::newRow("forbidden") << AtClose::refused << true << APIError::forbidden() << 2 << false;
    }
    // Closing gives each sale the backend has not recorded one last sync, and each that stays
    // unrecorded is named in the log; a sale whose sync is running is left to it, not synced twice.
    void closeGivesKeptSalesALastSync() {
        QFETCH(AtClose, atClose);
        QFETCH(bool, fails);
        QFETCH(APIError, syncError);
        QFETCH(int, syncs);
        QFETCH(bool, refusedForItsToken);
        Road road;
        road.answer(ResourceID::createTransaction, Backend::created());
        road.answer(ResourceID::tokenLogin, Backend::login(Backend::enabled()));
        const auto after = atClose == AtClose::running ? Clock::Duration(seconds(1)) : Clock::Duration(0);
        if (fails) {
            road.backend->fail(ResourceID::syncTransaction, syncError, after);
        } else if (refusedForItsToken) {
            road.backend->failOnce(ResourceID::syncTransaction, APIError::notAuthorized(), after);
            road.answer(ResourceID::syncTransaction, Backend::transaction("10.00"));
        } else {
            road.answer(ResourceID::syncTransaction, Backend::transaction("10.00"), after);
        }
        State kept = presale();
        if (atClose == AtClose::kept) kept.unsyncedSales = {approvedSale()};
        auto store = road.store(kept);
        const auto logged = Log::shared().entries().size();
        if (atClose != AtClose::kept) {
            typeAmount(store, "10.00");
            startTapToPay(store, plain("10.00"));
            store.receive(Actions::PerformSaleComplete{approved()}, saleApproved);
        }
        const auto failed = Actions::TransactionComplete{Result<Transaction, APIError>::failure(syncError)};
        if (atClose == AtClose::refused) {
            store.receive(failed);
            store.receive(Actions::CloseTapToPay{syncError == APIError::forbidden() ? DismissalReason::forbidden
                                                                                    : DismissalReason::notAuthorized},
                          [](State& s) { s.isClosed = true; });
        } else {
            store.send(Actions::CloseTapToPay{DismissalReason::userInitiated}, [](State& s) { s.isClosed = true; });
        }
        QCOMPARE(road.dismissals.size(), 1);
        if (atClose == AtClose::running) {
            road.clock->advance(seconds(1));
            if (fails) {
                store.receive(failed, [](State& s) {
                    s.postsaleState = Postsale::State{std::nullopt, Postsale::State::Failure::approvedButUnrecorded};
                    s.navigation = postsale(false);
                });
            } else {
                store.receive(Actions::TransactionComplete{recorded("10.00")}, showsRecorded("10.00"));
            }
        }
        QCOMPARE(road.backend->requestsTo(ResourceID::syncTransaction).size(), syncs);
        // One fresh login for a sync refused for its token after the close, never for a 403.
        QCOMPARE(road.backend->logins.size(), refusedForItsToken || syncError == APIError::notAuthorized() ? 1 : 0);
        const auto lines = linesNamingTheSale(logged);
        QCOMPARE(lines.size(), fails ? 1 : 0);
        checkNamesTheSaleOnly(lines);
    }

    void everyEndGivesKeptSalesTheirLastSync_data() {
        QTest::addColumn<FlowEnd>("end");
        QTest::addColumn<bool>("recorded");
        const QList<std::pair<const char*, FlowEnd>> ends{{"close", FlowEnd::close},
                                                          {"store gone", FlowEnd::storeGone},
                                                          {"application quits", FlowEnd::applicationQuits}};
        for (const auto& [name, end] : ends) {
            QTest::addRow("%s, recorded", name) << end << true;
            QTest::addRow("%s, not recorded", name) << end << false;
        }
    }
    // A sale approved and left unrecorded is kept by the flow; however the flow ends (Close, the
    // host deleting it, the application quitting) it gets one last sync. The quit names it first,
    // as that sync may never be answered; otherwise only a sale left unrecorded is named.
    void everyEndGivesKeptSalesTheirLastSync() {
        QFETCH(FlowEnd, end);
        QFETCH(bool, recorded);
        Road road;
        road.answer(ResourceID::createTransaction, Backend::created());
        road.backend->fail(ResourceID::syncTransaction, connectionLost());
        auto store = road.store(presale());
        SaleRecorder::follow(store.environment().saleRecorder, store.environment().api, store.lifetime());
        typeAmount(store, "10.00");
        startTapToPay(store, plain("10.00"));
        store.receive(Actions::PerformSaleComplete{approved()}, saleApproved);
        store.receive(
            Actions::TransactionComplete{Result<Transaction, APIError>::failure(connectionLost())}, [](State& s) {
                s.postsaleState = Postsale::State{std::nullopt, Postsale::State::Failure::approvedButUnrecorded};
                s.navigation = postsale(false);
            });
        if (recorded) road.answer(ResourceID::syncTransaction, Backend::transaction("10.00"));
        const auto logged = Log::shared().entries().size();
        switch (end) {
        case FlowEnd::close:
            store.send(Actions::CloseTapToPay{DismissalReason::userInitiated}, [](State& s) { s.isClosed = true; });
            break;
        case FlowEnd::storeGone: store.endEffects(); break;
        case FlowEnd::applicationQuits:
            QVERIFY(QMetaObject::invokeMethod(QCoreApplication::instance(), "aboutToQuit", Qt::DirectConnection));
            break;
        }
        QCoreApplication::processEvents();
        const auto syncs = road.backend->requestsTo(ResourceID::syncTransaction);
        QCOMPARE(syncs.size(), 2);
        QCOMPARE(syncs[1], syncs[0]);
        const auto lines = linesNamingTheSale(logged, false);
        checkNamesTheSaleOnly(lines);
        if (end == FlowEnd::applicationQuits) {
            QCOMPARE(linesNamingTheSale(logged).size(), 1);
            QVERIFY2(lines.value(0).contains(QStringLiteral("quit")), qPrintable(lines.value(0)));
        } else {
            QCOMPARE(lines.size(), 1);
            QCOMPARE(linesNamingTheSale(logged).size(), recorded ? 0 : 1);
        }
        // The flow's end is its last: a later end syncs nothing more.
        store.endEffects();
        QCOMPARE(road.backend->requestsTo(ResourceID::syncTransaction).size(), 2);
    }

    void eachEndNamesAKeptSaleOncePerThingThatHappened_data() {
        QTest::addColumn<FlowEnd>("end");
        QTest::addColumn<bool>("quitDuringLastSync"); // the quit comes while the end's last sync runs
        QTest::addColumn<LastSync>("lastSync");
        QTest::addColumn<QStringList>("lines"); // every line naming the sale, in order
        QTest::addColumn<int>("syncs");         // the last syncs sent
        QTest::addColumn<int>("logins");
        const QString dropped = connectionLost().description();
        const QString refused = APIError::notAuthorized().description();
        const QString forbidden = decodeResponse<Transaction>(403, Backend::failed(403)).error().description();
        const QString atClose = saleLine(QStringLiteral("Approved sale recorded at close"));
        const QString afterQuit = saleLine(QStringLiteral("Approved sale recorded after the quit"));
        const auto atQuit = [](bool running) {
            return saleLine(QStringLiteral("Approved sale not yet recorded at quit"),
                            QStringLiteral("its last sync %1 as the application quit, not confirmed by the backend")
                                .arg(running ? QStringLiteral("was running") : QStringLiteral("started")));
        };
        const auto notRecorded = [](const QString& why) {
            return saleLine(QStringLiteral("Approved sale not recorded"), why);
        };
        struct Answer {
            const char* name;
            LastSync lastSync;
            std::optional<QString> failure; // none: recorded
            int syncs;
            int logins;
        };
        // A 401 is sent once more after a fresh login, never twice; a 403 is not.
        const QList<Answer> answers{{"confirmed", LastSync::confirmed, std::nullopt, 1, 0},
                                    {"dropped", LastSync::dropped, dropped, 1, 0},
                                    {"401 then recorded", LastSync::refusedThenRecorded, std::nullopt, 2, 1},
                                    {"401 twice", LastSync::refusedTwice, refused, 2, 1},
                                    {"403", LastSync::forbidden, forbidden, 1, 0}};
        const QList<std::tuple<const char*, FlowEnd, bool>> ends{
            {"close", FlowEnd::close, false},
            {"store gone", FlowEnd::storeGone, false},
            {"close, quit during its last sync", FlowEnd::close, true},
            {"store gone, quit during its last sync", FlowEnd::storeGone, true},
            {"application quits", FlowEnd::applicationQuits, false}};
        for (const auto& [endName, end, quitDuring] : ends) {
            for (const auto& answer : answers) {
                // The end's last sync names the sale once, by what it did. A quit that starts the
                // last sync or finds it running names it as not confirmed; a record confirmed after
                // it says so, a failure adds nothing.
                QStringList lines;
                if (end == FlowEnd::applicationQuits || quitDuring) {
                    lines << atQuit(quitDuring);
                    if (!answer.failure) lines << afterQuit;
                } else {
                    lines << (answer.failure ? notRecorded(*answer.failure) : atClose);
                }
                QTest::addRow("%s, %s", endName, answer.name)
                    << end << quitDuring << answer.lastSync << lines << answer.syncs << answer.logins;
            }
        }
    }
    // A kept sale is named once for each thing that happened to it, never twice for the same:
    // the last sync the flow's end gave it says whether it recorded the sale; the application's
    // quit then starts nothing new for it and adds no line, unless that sync was still running.
    void eachEndNamesAKeptSaleOncePerThingThatHappened() {
        QFETCH(FlowEnd, end);
        QFETCH(bool, quitDuringLastSync);
        QFETCH(LastSync, lastSync);
        QFETCH(QStringList, lines);
        QFETCH(int, syncs);
        QFETCH(int, logins);
        Road road;
        road.answer(ResourceID::createTransaction, Backend::created());
        road.answer(ResourceID::tokenLogin, Backend::login(Backend::enabled()));
        road.backend->fail(ResourceID::syncTransaction, connectionLost());
        auto store = road.store(presale());
        SaleRecorder::follow(store.environment().saleRecorder, store.environment().api, store.lifetime());
        typeAmount(store, "10.00");
        startTapToPay(store, plain("10.00"));
        store.receive(Actions::PerformSaleComplete{approved()}, saleApproved);
        store.receive(
            Actions::TransactionComplete{Result<Transaction, APIError>::failure(connectionLost())}, [](State& s) {
                s.postsaleState = Postsale::State{std::nullopt, Postsale::State::Failure::approvedButUnrecorded};
                s.navigation = postsale(false);
            });
        const Clock::Duration after = quitDuringLastSync ? Clock::Duration(seconds(1)) : Clock::Duration(0);
        const QByteArray recordedAnswer = Backend::envelope(Backend::transaction("10.00"));
        switch (lastSync) {
        case LastSync::confirmed: road.backend->answer(ResourceID::syncTransaction, recordedAnswer, 200, after); break;
        case LastSync::dropped: road.backend->fail(ResourceID::syncTransaction, connectionLost(), after); break;
        case LastSync::refusedThenRecorded:
            road.backend->answerOnce(ResourceID::syncTransaction, Backend::failed(401), 401, after);
            road.backend->answer(ResourceID::syncTransaction, recordedAnswer);
            break;
        case LastSync::refusedTwice:
            road.backend->fail(ResourceID::syncTransaction, APIError::notAuthorized(), after);
            break;
        case LastSync::forbidden:
            road.backend->answer(ResourceID::syncTransaction, Backend::failed(403), 403, after);
            break;
        }
        const auto quit = [] {
            QVERIFY(QMetaObject::invokeMethod(QCoreApplication::instance(), "aboutToQuit", Qt::DirectConnection));
        };
        const auto logged = Log::shared().entries().size();
        switch (end) {
        case FlowEnd::close:
            store.send(Actions::CloseTapToPay{DismissalReason::userInitiated}, [](State& s) { s.isClosed = true; });
            break;
        case FlowEnd::storeGone: store.endEffects(); break;
        case FlowEnd::applicationQuits: quit(); break;
        }
        if (quitDuringLastSync) quit();
        for (int wait = 0; wait < 2; ++wait) {
            road.clock->advance(seconds(1));
            QCoreApplication::processEvents();
        }
        // The quit after it all starts nothing new.
        quit();
        QCoreApplication::processEvents();
        QCOMPARE(linesNamingTheSale(logged, false), lines);
        const auto sent = road.backend->requestsTo(ResourceID::syncTransaction);
        QCOMPARE(sent.size(), 1 + syncs);
        for (const auto& request : sent) QCOMPARE(request, sent[0]);
        QCOMPARE(road.backend->logins.size(), logins);
        if (logins) QCOMPARE(road.backend->logins.last(), LoginReason::timer);
        store.endEffects();
    }

    void closeDuringAKeptSyncSyncsEachSaleOnce_data() {
        QTest::addColumn<bool>("storeGone");
        QTest::newRow("store kept") << false;
        QTest::newRow("store gone") << true;
    }
    // Two kept sales are recorded ahead of a new charge; Close comes while the first is synced and
    // gives the second its last sync. When the first is done the charge's own round does not sync
    // the second again, whether the store is still there or gone.
    void closeDuringAKeptSyncSyncsEachSaleOnce() {
        QFETCH(bool, storeGone);
        Road road;
        road.answer(ResourceID::createTransaction, Backend::created());
        road.answer(ResourceID::syncTransaction, Backend::transaction("25.00"), seconds(1));
        State kept = presale();
        kept.unsyncedSales = {approvedSale(), otherSale()};
        auto store = road.store(kept);
        typeAmount(store, "25.00");
        startTapToPay(store, plain("25.00"));
        store.send(Actions::CloseTapToPay{DismissalReason::userInitiated}, [](State& s) { s.isClosed = true; });
        if (storeGone) store.endEffects();
        road.clock->advance(seconds(1));
        if (!storeGone) {
            store.receive(Actions::ReceiveKeptSaleSync{recorded("25.00")},
                          [](State& s) { s.unsyncedSales = {otherSale()}; });
        }
        road.clock->advance(seconds(1));
        QCoreApplication::processEvents();
        QList<QString> synced;
        for (const auto& request : road.backend->requestsTo(ResourceID::syncTransaction))
            synced << sent<Resource::SyncTransaction>(request).request.transactionID;
        std::sort(synced.begin(), synced.end());
        QCOMPARE(synced, (QList<QString>{QStringLiteral("PROC-77"), QStringLiteral("PROC-78")}));
        QCOMPARE(road.backend->requestsTo(ResourceID::createTransaction).size(), 0);
        QVERIFY(road.scriptedFiserv->saleAmounts.isEmpty());
    }

    // Each settings change is sent on top of the earlier ones; changes made while one is sent wait
    // for it, and only the last of them goes out.
    void settingsChangesAddUp() {
        Road road;
        road.answer(ResourceID::updateSettings, Backend::transaction(), seconds(1));
        const auto login = enabledLogin(Backend::enabled(), Backend::settings(true, true, "6"));
        auto store = road.store(presale(login));
        // The stored login keeps each choice.
        const auto kept = [](bool tips, bool salesTax, const char* rate) {
            return [=](State& s) {
                s.loginState.finish(
                    loggedIn(enabledLogin(Backend::enabled(), Backend::settings(tips, salesTax, rate))));
            };
        };
        store.send(Actions::EnableTips{false}, [&](State& s) {
            s.isTipsEnabled = false;
            s.isSavingSettings = true;
            kept(false, true, "6")(s);
        });
        store.send(Actions::SetTaxRate{Decimal::literal("0.0825")}, [&](State& s) {
            s.taxRate = Decimal::literal("0.0825");
            kept(false, true, "8.25")(s);
        });
        store.receive(Actions::CalculateSalesTax{});
        store.send(Actions::EnableSalesTax{false}, [&](State& s) {
            s.isSalesTaxEnabled = false;
            kept(false, false, "8.25")(s);
        });
        store.receive(Actions::CalculateSalesTax{});
        QCOMPARE(road.backend->requestsTo(ResourceID::updateSettings).size(), 1);
        road.clock->advance(seconds(2));
        const auto puts = road.backend->requestsTo(ResourceID::updateSettings);
        QCOMPARE(puts.size(), 2);
        const auto last = sent<Resource::UpdateSettings>(puts.last()).request.settings;
        QVERIFY(!last.tipSettings.isEnabled);
        QVERIFY(last.tipSettings.allowCustomTips);
        QCOMPARE(last.salesTaxSettings.salesTaxRate, Decimal::literal("8.25"));
        QVERIFY(!last.salesTaxSettings.salesTaxEnabled);
        // The stored login keeps the merchant's last choice.
        QCOMPARE(*store.state().loginState.value()->status.settings(), last);
        // Only the last answer is told: it alone says whether the backend holds what the merchant sees.
        road.clock->advance(seconds(1));
        store.receive(Actions::ReceiveSettingsUpdate{Result<Nothing, APIError>::success({})},
                      [](State& s) { s.isSavingSettings = false; });
    }

    // A change on its way and a change that did not arrive are in the state for the settings
    // screen; the failure stays until a later change reaches the backend, and the merchant's
    // choice holds for the session either way.
    void settingsSaveIsFollowed() {
        Road road;
        const auto refused = APIError::response(ResponseError{500, QStringLiteral("failed"), std::nullopt});
        road.backend->fail(ResourceID::updateSettings, refused, seconds(1));
        const auto login = enabledLogin(Backend::enabled(), Backend::settings(true, true, "6"));
        auto store = road.store(presale(login));
        const auto kept = [](bool tips) {
            return [=](State& s) {
                s.loginState.finish(loggedIn(enabledLogin(Backend::enabled(), Backend::settings(tips, true, "6"))));
            };
        };
        store.send(Actions::EnableTips{false}, [&](State& s) {
            s.isTipsEnabled = false;
            s.isSavingSettings = true;
            kept(false)(s);
        });
        road.clock->advance(seconds(1));
        store.receive(Actions::ReceiveSettingsUpdate{Result<Nothing, APIError>::failure(refused)}, [&](State& s) {
            s.isSavingSettings = false;
            s.settingsSaveError = refused;
        });
        road.answer(ResourceID::updateSettings, Backend::transaction(), seconds(1));
        store.send(Actions::EnableTips{true}, [&](State& s) {
            s.isTipsEnabled = true;
            s.isSavingSettings = true;
            kept(true)(s);
        });
        road.clock->advance(seconds(1));
        store.receive(Actions::ReceiveSettingsUpdate{Result<Nothing, APIError>::success({})}, [](State& s) {
            s.isSavingSettings = false;
            s.settingsSaveError.reset();
        });
    }

    // The payments list; a failed refresh keeps the list it had.
    void transactionsList() {
        Road road;
        road.answer(ResourceID::transactions, QJsonArray{Backend::transaction()});
        auto store = road.store(presale());
        const auto list = Result<QList<Transaction>, APIError>::success({transactionOf(Backend::transaction())});
        store.send(Actions::ShowTransactions{}, [](State& s) {
            s.navigation = screens({Kind::presale, Kind::transactions});
        });
        store.receive(Actions::FetchTransactions{}, [](State& s) { s.transactionsState.startLoading(); });
        store.receive(Actions::ReceiveTransactionsResponse{list}, [&](State& s) { s.transactionsState.finish(list); });

        road.refuse(ResourceID::transactions, 500);
        store.send(Actions::FetchTransactions{}, [](State& s) { s.transactionsState.startLoading(); });
        QVERIFY(store.state().transactionsState.isLoading());
        QCOMPARE(store.state().transactionsState.value()->size(), 1);
        store.receiveWhere([](const Action& a) { return failedWith(a, APIError::Kind::response); },
                           [](State& s) {
                               s.transactionsState.finish(Result<QList<Transaction>, APIError>::failure(
                                   APIError::response(ResponseError{500, QStringLiteral("failed"), std::nullopt})));
                           });
        QVERIFY(store.state().transactionsState.loadedState()->isFailed());
        QCOMPARE(store.state().transactionsState.value()->size(), 1);
        QCOMPARE(road.trackedEvents, QStringList{kInternalError});
    }

    // The external reader's preparation on a live store: the simulated reader reports its
    // progress on the test clock until the flow reaches the charge screen.
    void externalReaderPreparation() {
        Flow flow;
        flow.answerLogin(Backend::login(Backend::enabled(Backend::worldPayCredential())));
        flow.send(Actions::Start{});
        QCOMPARE(flow.count<Actions::PrepareTapToPay>(), 1);
        for (int i = 0; i < 20 && flow.count<Actions::LoadingFinished>() == 0; ++i) {
            flow.clock->advance(milliseconds(100));
            QCoreApplication::processEvents();
        }
        QCOMPARE(flow.count<Actions::LoadingFinished>(), 1);
        QVERIFY(flow.count<Actions::ReceiveTapToPayPreparationEvent>() > 0);
        QVERIFY(flow.state().initialLoad.isFinished());
    }

    void readerPreparationStates() {
        Road road;
        auto store = road.store();
        store.send(Actions::ReceiveTapToPayPreparationEvent{PreparationEvent::progress(42)}, [](State& s) {
            s.initialLoad = InitialLoad<Action>::loading(TapToPay::readerPreparationLoadingState(42, false));
        });
        const auto loading = *store.state().initialLoad.loadingState();
        QCOMPARE(loading.message, QStringLiteral("Preparing card reader… 42%"));
        QCOMPARE(loading.retryAction, Action(Actions::PrepareTapToPay{}));
        store.send(Actions::ReceiveTapToPayPreparationEvent{PreparationEvent::error(
                       PaymentCardReaderError(PaymentCardReaderError::Case::modelNotSupported))},
                   [](State& s) {
                       s.initialLoad = InitialLoad<Action>::loading(TapToPay::readerPreparationLoadingState(0, true));
                   });
        QCOMPARE(road.trackedEvents, QStringList{kInternalError});
        // Once the flow has finished loading, no later step brings the loading screen back.
        store.send(Actions::LoadingFinished{}, [](State& s) {
            s.navigation = screens({Kind::presale});
            s.initialLoad = InitialLoad<Action>::finished();
        });
        store.send(Actions::ReceiveTapToPayPreparationEvent{PreparationEvent::progress(50)});
        store.send(Actions::CloseTapToPay{DismissalReason::userInitiated}, [](State& s) { s.isClosed = true; });
    }

    // A flow dropped while its login runs: the login is abandoned, no answer reaches anyone.
    void storeReleasedMidRequest() {
        Flow flow;
        flow.backend->answer(ResourceID::tokenLogin, Backend::envelope(Backend::login(Backend::enabled())), 200,
                             seconds(1));
        flow.send(Actions::Start{});
        const auto seen = flow.actions.size();
        flow.store.reset();
        flow.clock->advance(seconds(10));
        QCOMPARE(flow.actions.size(), seen);
        QVERIFY(flow.dismissals.isEmpty());
        QCOMPARE(flow.clock->pendingSleepers(), std::size_t(0));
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
        auto live = readerSession(realClock ? SystemClock::shared() : flow.clock);
        const std::weak_ptr<PaymentSession> session = live;
        flow.store->environment().paymentSession = PaymentSessionClient::live(std::move(live));
        flow.answerLogin(Backend::login(Backend::enabled(Backend::worldPayCredential())));
        flow.send(Actions::Start{});
        QCOMPARE(flow.count<Actions::PrepareTapToPay>(), 1);
        QCOMPARE(flow.count<Actions::LoadingFinished>(), 0);

        const std::weak_ptr<TapToPayStore> store = flow.store;
        flow.store.reset();
        QVERIFY(store.expired());
        QVERIFY(session.expired());
        QCOMPARE(flow.clock->pendingSleepers(), std::size_t(0));
    }

    // A flow that is never closed leaves no renewal behind.
    void refreshTimerEndsWithTheStore() {
        Flow flow;
        QVERIFY(flow.reachPresale());
        flow.backend->logins.clear();
        flow.store.reset();
        flow.clock->advance(seconds(600));
        QVERIFY(flow.backend->logins.isEmpty());
    }

    // A forgotten client fails the test by its name, never reaching anything real.
    void forgottenClientFailsByName() {
        QStringList reported;
        Unimplemented::setHandler([&](const QString& message) { reported << message; });
        {
            Test::TestStore<State, Action, Environment> store(State::initial(false), TapToPay::reducer(),
                                                              Environment{});
            store.send(Actions::PerformLogin{LoginReason::first}, [](State& s) {
                s.loginState.startLoading();
                s.initialLoad = InitialLoad<Action>::loading(TapToPay::loginLoadingState(false));
                s.loadStart = QDateTime::fromMSecsSinceEpoch(0, Qt::UTC);
            });
            store.receiveWhere(
                [](const Action& a) { return failedWith(a, APIError::Kind::network); },
                [](State& s) {
                    s.loginState.finish(Result<LoginResponse, APIError>::failure(APIError::network(NetworkError{
                        QNetworkReply::OperationNotImplementedError, Unimplemented::message("BackendClient.login")})));
                    s.initialLoad = InitialLoad<Action>::loading(TapToPay::loginLoadingState(true));
                });
        }
        Unimplemented::setHandler(
            [](const QString& message) { QTest::qFail(qPrintable(message), __FILE__, __LINE__); });
        QCOMPARE(reported,
                 (QStringList{Unimplemented::message("Clock.now"), Unimplemented::message("BackendClient.login"),
                              Unimplemented::message("AnalyticsService.track")}));
    }

    // A processor or defaults call the environment was never given is reported by its name and
    // answered as a failure: the flow goes on without reaching a reader, a service or a file.
    void forgottenServiceFailsByName_data() {
        QTest::addColumn<ForgottenService>("service");
        const auto start = [](Flow& flow) { flow.reachPresale(); };
        const auto startWorldPay = [](Flow& flow) {
            flow.reachPresale(Backend::enabled(Backend::worldPayCredential()));
        };
        const auto charge = [](Flow& flow) {
            flow.backend->answer(ResourceID::createTransaction, Backend::envelope(Backend::created()));
            flow.reachPresale();
            flow.send(Actions::PaymentAmountInput{amount("10.00")});
            flow.send(Actions::StartTransaction{});
        };
        const auto close = [](Flow& flow) { flow.send(Actions::CloseTapToPay{DismissalReason::userInitiated}); };
        const auto setUpFailed = [](const Flow& flow) {
            const auto setUp = flow.last<Actions::ReceiveProcessor>();
            return setUp && !setUp->result.isSuccess();
        };
        const auto saleFailed = [](const Flow& flow) {
            const auto sale = flow.last<Actions::PerformSaleComplete>();
            return sale && !sale->result.isSuccess();
        };
        const auto goesOn = [](const Flow&) { return true; };
        const auto rows = {
            ForgottenService{"Fiserv.setup", [](Environment& e) { e.fiserv.setup = FiservClient().setup; }, start,
                             setUpFailed},
            ForgottenService{"Fiserv.prepareTapToPay",
                             [](Environment& e) { e.fiserv.prepareTapToPay = FiservClient().prepareTapToPay; }, start,
                             [](const Flow& flow) { return flow.count<Actions::LoadingFinished>() == 1; }},
            ForgottenService{"Fiserv.performSale",
                             [](Environment& e) { e.fiserv.performSale = FiservClient().performSale; }, charge,
                             saleFailed},
            ForgottenService{"Fiserv.removeNotificationObservers",
                             [](Environment& e) {
                                 e.fiserv.removeNotificationObservers = FiservClient().removeNotificationObservers;
                             },
                             close, goesOn},
            ForgottenService{"TriPOS.start", [](Environment& e) { e.triPOS.start = TriPOSClient().start; },
                             startWorldPay, setUpFailed},
            ForgottenService{"TriPOS.deinitialize",
                             [](Environment& e) { e.triPOS.deinitialize = TriPOSClient().deinitialize; }, close,
                             goesOn},
            ForgottenService{"PaymentSession.preparationEvents",
                             [](Environment& e) { e.paymentSession = PaymentSessionClient(); }, startWorldPay,
                             [](const Flow& flow) {
                                 return flow.count<Actions::PrepareTapToPay>() == 1 &&
                                        flow.count<Actions::LoadingFinished>() == 0;
                             }},
            ForgottenService{"Defaults.flag", [](Environment& e) { e.defaults.flag = Defaults().flag; }, start,
                             [](const Flow& flow) { return flow.count<Actions::FirstTimeReaderReady>() == 1; }},
            ForgottenService{"Defaults.set", [](Environment& e) { e.defaults.set = Defaults().set; }, start,
                             [](const Flow& flow) { return flow.count<Actions::LoadingFinished>() == 1; }},
        };
        for (const auto& row : rows) QTest::newRow(row.endpoint) << row;
    }
    void forgottenServiceFailsByName() {
        QFETCH(ForgottenService, service);
        QStringList reported;
        Unimplemented::setHandler([&](const QString& message) { reported << message; });
        {
            Flow flow;
            service.forget(flow.store->environment());
            service.drive(flow);
            QVERIFY(service.answered(flow));
        }
        Unimplemented::setHandler(
            [](const QString& message) { QTest::qFail(qPrintable(message), __FILE__, __LINE__); });
        QVERIFY(!reported.isEmpty());
        QCOMPARE(QSet<QString>(reported.begin(), reported.end()),
                 QSet<QString>{Unimplemented::message(QString::fromLatin1(service.endpoint))});
    }

    // A failing step names its action and each field of the state that differs, with both values.
    void failureNamesTheActionAndTheFields() {
        Road road;
        auto store = road.store();
        QStringList failures;
        store.failureHandler = [&](const QString& message) { failures << message; };
        store.send(Actions::PaymentAmountInput{amount("1.00")}, [](State& s) { s.isTipsEnabled = true; });
        store.receive(Actions::ShowTips{});
        store.finish();
        QCOMPARE(failures.size(), 2);
        const QString typed =
            QStringLiteral(R"(PaymentAmount(decimal: 1, formatted: "$1.00", validity: valid, isValid: true))");
        const QString empty =
            QStringLiteral(R"(PaymentAmount(decimal: 0, formatted: "$0", validity: lessThanOne, isValid: false))");
        QCOMPARE(failures[0], QStringLiteral("the state after paymentAmountInput(%1) is not the expected one:\n"
                                             "  paymentAmountInput: expected %2, actual %1\n"
                                             "  isTipsEnabled: expected true, actual false")
                                  .arg(typed, empty));
        QCOMPARE(failures[1], QStringLiteral("expected to receive showTips, but received calculateSalesTax"));
    }
};

QTEST_GUILESS_MAIN(FlowTest)
#include "FlowTest.moc"
