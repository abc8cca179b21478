#pragma once

#include <functional>
#include <memory>
#include <optional>

#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>

#include "Architecture/TapToPay/TapToPayReducer.h"
#include "Core/Clock.h"
#include "Core/NotificationCenter.h"
#include "Core/Json.h"
#include "Core/Store.h"
#include "Platform/ContactlessReader/ContactlessReadError.h"
#include "ProximityReader/PaymentSession/PaymentSession.h"
#include "Harness/EventTimeout.h"
#include "Harness/TestBackend.h"

using namespace QM::Architecture;

namespace QM::DomainTest {

using namespace TapToPay;
using TapToPayStore = Store<State, Action, Environment>;
using Kind = Navigation::Configuration::Kind;

// JSON the backend would send.
namespace Backend {

inline QJsonObject user() { return {{"id", 42}, {"groupId", 3}, {"emailAddress", "m@example.com"}, {"isAdmin", true}}; }

inline QJsonObject fiservCredential() {
    return {
        {"apiKey", "KEY-0123456789"}, {"apiSecret", "SECRET-0123456789"}, {"merchantId", "M1"}, {"terminalId", "T1"}};
}

inline QJsonObject worldPayCredential() {
    return {{"accountToken", "TOKEN-123456789"}, {"accountId", "1047263"},      {"acceptorId", "384019275"},
            {"applicationId", "10482"},          {"applicationVersion", "1.0"}, {"applicationName", "Quillmark"}};
}

inline QJsonObject enabled(const QJsonObject& credential = fiservCredential(), bool terminal = true) {
    QJsonObject processor{{"credential", credential}};
    if (terminal) processor.insert("terminal", QJsonObject{{"profileId", "P-1"}});
    return {{"kind", "Enabled"},
            {"status", QJsonObject{{"integration", QJsonObject{{"kind", "FiServ"}, {"processor", processor}}},
                                   {"user", user()},
                                   {"cdeApiKey", "CDE-KEY-0123456789"},
                                   {"kountSdkOptions", QJsonObject{{"clientId", "K1"}, {"environment", "TEST"}}}}}};
}

// An enabled merchant whose user is an administrator (who is told once that tipping is available)
// or not.
inline QJsonObject merchant(bool admin) {
    QJsonObject status = enabled();
    QJsonObject inner = status.value("status").toObject();
    QJsonObject user = inner.value("user").toObject();
    user.insert("isAdmin", admin);
    inner.insert("user", user);
    status.insert("status", inner);
    return status;
}

inline QJsonObject described(const QString& kind) {
    return {{"kind", kind}, {"status", QJsonObject{{"presentableDescription", "Please wait"}}}};
}

inline QJsonObject missingInfo(const QString& url) {
    return {{"kind", "HasMissingInfo"}, {"status", QJsonObject{{"webViewUrl", url}}}};
}

inline QJsonObject settings(bool tips, bool salesTax, const QString& rate) {
    return {{"tipSettings",
             QJsonObject{{"isEnabled", tips},
                         {"allowCustomTips", true},
                         {"tipPercentages", QJsonArray{QJsonObject{{"percentage", 0.15}, {"displayText", "15%"}}}}}},
            {"salesTaxSettings", QJsonObject{{"salesTaxEnabled", salesTax}, {"salesTaxRate", rate.toDouble()}}}};
}

inline QJsonObject login(const QJsonObject& status, std::optional<QJsonObject> settings = std::nullopt) {
    QJsonObject success{{"accessToken", "ACCESS-TOKEN-0123456789"}, {"status", status}};
    if (settings) success.insert("settings", *settings);
    return {{"loginStatus", "LoginSuccess"},
            {"login", success},
            {"moduleUrls", QJsonObject{}},
            {"tapToPayRates", QJsonValue::Null},
            {"showTtpAffordance", true}};
}

inline QJsonObject needsEnrollment(const QString& url) {
    return {{"loginStatus", "NeedsEnrollment"},
            {"login", QJsonObject{{"webViewUrl", url}}},
            {"moduleUrls", QJsonObject{}},
            {"tapToPayRates", QJsonValue::Null},
            {"showTtpAffordance", false}};
}

inline const QString& transactionUuid() {
    static const QString uuid = QStringLiteral("0F8FAD5B-D9CB-469F-A165-70867728950E");
    return uuid;
}

inline QJsonObject transaction(const QString& amount = QStringLiteral("10.00")) {
    return {{"uuid", transactionUuid()},
            {"created", "2026-01-01T12:00:00.000Z"},
            {"formattedAmount", "$" + amount},
            {"amount", amount.toDouble()},
            {"type", "Sale"},
            {"status", "Settled"},
            {"receiptRecipients", QJsonArray{}},
            {"receiptsSent", QJsonArray{}},
            {"card", QJsonObject{{"logo", "Visa"}, {"lastFour", "4242"}}},
            {"canRequestReceipt", true}};
}

inline QJsonObject created() { return {{"uuid", transactionUuid()}, {"referenceNumber", 1001}, {"ticketNumber", 77}}; }

inline QByteArray envelope(const QJsonValue& data) {
    return QJsonDocument(
               QJsonObject{{"id", "id"}, {"date", "2026-01-01T12:00:00.000Z"}, {"result", "Success"}, {"data", data}})
        .toJson(QJsonDocument::Compact);
}

inline QByteArray failed(int statusCode) {
    return QJsonDocument(QJsonObject{{"id", "id"},
                                     {"date", "2026-01-01T12:00:00.000Z"},
                                     {"result", "Failed"},
                                     {"data", QJsonObject{{"statusCode", statusCode}, {"description", "failed"}}}})
        .toJson(QJsonDocument::Compact);
}

} // namespace Backend

// The chip data a card read hands over; it must never reach a log line.
inline const QString& emvData() {
    static const QString data = QStringLiteral("5A0841111111111111115F2403291231");
    return data;
}

// An answer that is ready at once.
template <class T>
QCoro::Task<T> answered(T value) {
    co_return value;
}
inline QCoro::Task<> answered() { co_return; }

// A Tap to Pay processor that answers as scripted, without a reader or a network.
struct ScriptedFiserv {
    Result<Nothing, APIError> setupResult = Result<Nothing, APIError>::success({});
    std::optional<APIError> saleError;
    int setupCalls = 0;
    int prepareCalls = 0;
    QList<Decimal> saleAmounts;

    static FiservClient client(std::shared_ptr<ScriptedFiserv> script) {
        FiservClient client;
        client.setup = [script](FiServCredentials, ProcessorTerminal) {
            ++script->setupCalls;
            return answered(script->setupResult);
        };
        client.prepareTapToPay = [script] {
            ++script->prepareCalls;
            return answered();
        };
        client.performSale = [script](Decimal amount, QString, QString, QUuid uuid) {
            script->saleAmounts.append(amount);
            if (script->saleError) return answered(Result<ProcessorSale, APIError>::failure(*script->saleError));
            return answered(
                Result<ProcessorSale, APIError>::success(ProcessorSale{uuid, QStringLiteral("PROC-77"), emvData()}));
        };
        client.removeNotificationObservers = [] {};
        return client;
    }
};

// The external reader's processor: starts at once and counts its tear-downs.
struct ScriptedTriPOS {
    int deinitializeCalls = 0;

    static TriPOSClient client(std::shared_ptr<ScriptedTriPOS> script) {
        TriPOSClient client;
        client.start = [](std::optional<WorldPayCredentials>, ProcessorTerminal) {
            return answered(Result<Nothing, APIError>::success({}));
        };
        client.deinitialize = [script] { ++script->deinitializeCalls; };
        return client;
    }
};

// The phone's reader session on the given clock, as the entry makes it.
inline std::shared_ptr<PaymentSession> readerSession(std::shared_ptr<Clock> clock) {
    return std::make_shared<PaymentSession>(std::make_shared<PaymentCardReader>(
        QStringLiteral("reader"), std::vector<PaymentCardReader::FailureStep>{}, std::move(clock)));
}

// A whole Tap to Pay flow on a live store over the test backend, a test clock and scripted
// processors; every action is recorded before the flow's own reducer sees it. The backend
// answers at once, so a send has run all it started that needs no time to pass.
struct Flow {
    std::shared_ptr<TestClock> clock = std::make_shared<TestClock>();
    std::shared_ptr<Test::TestBackend> backend =
        Test::TestBackend::make(clock, Mode::prerelease(Mode::PrereleaseEnvironment::staging));
    std::shared_ptr<ScriptedFiserv> fiserv = std::make_shared<ScriptedFiserv>();
    std::shared_ptr<ScriptedTriPOS> triPOS = std::make_shared<ScriptedTriPOS>();
    QList<DismissalReason> dismissals;
    QStringList trackedEvents;
    QList<Action> actions;
    double minimumLoadingTime = 0;
    std::shared_ptr<TapToPayStore> store;

    explicit Flow(bool onboarded = true) {
        Environment environment = scriptedEnvironment(backend->client(), onboarded);
        environment.analytics.track = [this](const AnalyticsEvent& event) { trackedEvents.append(eventName(event)); };
        environment.analytics.identify = [](const QString&, const Mode&, const QString&) {};
        store = recordingStore(std::move(environment));
    }

    // The flow's services over `api`: scripted processors, the simulated reader and defaults of
    // this flow's own, all on the test clock. The analytics are the caller's to give.
    Environment scriptedEnvironment(BackendClient api, bool onboarded) {
        Environment environment;
        environment.api = std::move(api);
        environment.defaults = Defaults::inMemory();
        environment.defaults.setPreviouslyOnboarded(onboarded);
        environment.paymentSession = PaymentSessionClient::live(readerSession(clock));
        environment.dismiss = [this](DismissalReason reason) { dismissals.append(reason); };
        environment.openURL = [](const QUrl&) {};
        environment.triPOS = ScriptedTriPOS::client(triPOS);
        environment.fiserv = ScriptedFiserv::client(fiserv);
        environment.clock = clock;
        environment.minimumLoadingTime = [this] { return minimumLoadingTime; };
        return environment;
    }

    // A live store that records every action before the flow's own reducer sees it.
    std::shared_ptr<TapToPayStore> recordingStore(Environment environment) {
        TapToPayReducer recorder([this](State&, const Action& action, Environment&) -> std::optional<Effect<Action>> {
            actions.append(action);
            return std::nullopt;
        });
        State initial = State::initial(false);
        // as the entry reads it from the defaults
        initial.isPreviouslyOnboarded = environment.defaults.isPreviouslyOnboarded();
        return TapToPayStore::make(std::move(initial), TapToPayReducer::combine({recorder, loggingActions(reducer())}),
                                   std::move(environment));
    }

    const State& state() const { return store->state(); }
    void send(const Action& action) { store->send(action); }

    void answerLogin(const QJsonObject& login) { backend->answer(ResourceID::tokenLogin, Backend::envelope(login)); }

    template <class A>
    int count() const {
        return static_cast<int>(std::count_if(actions.begin(), actions.end(),
                                              [](const Action& a) { return std::holds_alternative<A>(a); }));
    }

    template <class A>
    std::optional<A> last() const {
        for (auto it = actions.rbegin(); it != actions.rend(); ++it) {
            if (const auto* a = std::get_if<A>(&*it)) return *a;
        }
        return std::nullopt;
    }

    // Only for work on other threads (the reader SDK's): runs the event loop until the
    // condition holds or the event is given up on.
    bool waitForOtherThreads(const std::function<bool()>& condition) {
        return QTest::qWaitFor(condition, Test::eventTimeoutMs);
    }

    // Logs in an enabled merchant and goes on to the charge screen.
    bool reachPresale(const QJsonObject& status = Backend::enabled(),
                      std::optional<QJsonObject> settings = Backend::settings(false, true, QStringLiteral("8.25"))) {
        answerLogin(Backend::login(status, settings));
        send(Actions::Start{});
        return count<Actions::LoadingFinished>() > 0;
    }
};

// The login the backend's JSON decodes to.
inline LoginResponse loginOf(const QJsonObject& json) { return Json::decode<LoginResponse>(json).value(); }

inline Transaction transactionOf(const QJsonObject& json) { return Json::decode<Transaction>(json).value(); }

inline PaymentAmount amount(const char* text) { return PaymentAmount::of(Decimal::literal(text)); }

inline APIError readCancelled() {
    return APIError::processor(ProcessorError::underlying(UnderlyingError{
        QString::fromLatin1(contactlessReadErrorDomain), static_cast<int>(ContactlessReadError::readCancelled),
        QStringLiteral("The read was cancelled."), std::nullopt}));
}

} // namespace QM::DomainTest
