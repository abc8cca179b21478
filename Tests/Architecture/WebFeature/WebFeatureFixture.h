#pragma once

#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>

#include "API/QuillmarkAPI.h"
#include "Architecture/WebFeature/WebFeatureReducer.h"
#include "Core/Json.h"
#include "Core/Setting.h"
#include "Core/Store.h"
#include "Harness/TestBackend.h"
#include "Harness/TestServer.h"
#include "Harness/TestStore.h"

using namespace QM::Architecture;

namespace QM::WebFeatureTest {

using namespace WebFeature;

inline const QString& accessToken() {
    static const QString token = QStringLiteral("ACCESS-TOKEN-0123456789");
    return token;
}

// The backend's login data: a success with the given page URLs (key → URL), or an
// enrolment answer, which carries no token.
inline QJsonObject loginData(const QJsonObject& moduleUrls, bool enrolment = false) {
    QJsonObject login =
        enrolment ? QJsonObject{{"webViewUrl", "https://enrol.example/start"}}
                  : QJsonObject{{"accessToken", accessToken()},
                                {"status", QJsonObject{{"kind", "NotEnabled"},
                                                       {"status", QJsonObject{{"presentableDescription", "x"}}}}}};
    return {{"loginStatus", enrolment ? "NeedsEnrollment" : "LoginSuccess"},
            {"login", login},
            {"moduleUrls", moduleUrls},
            {"tapToPayRates", QJsonValue::Null},
            {"showTtpAffordance", false}};
}

// The same data in the backend's envelope, as the login route answers.
inline QByteArray loginAnswer(const QJsonObject& moduleUrls, bool enrolment = false) {
    return QJsonDocument(QJsonObject{{"id", "id"},
                                     {"date", "2026-01-01T12:00:00.000Z"},
                                     {"result", "Success"},
                                     {"data", loginData(moduleUrls, enrolment)}})
        .toJson(QJsonDocument::Compact);
}

// The login outcome the client hands the feature for that answer.
inline Result<LoginResponse, APIError> loggedIn(const QJsonObject& moduleUrls, bool enrolment = false) {
    return Result<LoginResponse, APIError>::success(
        Json::decode<LoginResponse>(loginData(moduleUrls, enrolment)).value());
}

// What one web feature runs on: a test clock, the minimum loading time a test sets, and the
// dismissals the feature asked for; the backend is the subclass's.
struct World {
    std::shared_ptr<TestClock> clock = std::make_shared<TestClock>();
    QList<DismissalReason> dismissals;
    Clock::Duration minimum{0};

    World() = default;
    World(const World&) = delete;
    World& operator=(const World&) = delete;

    Environment environment(BackendClient api) {
        Environment environment;
        environment.api = std::move(api);
        environment.dismiss = [this](DismissalReason reason) { dismissals.append(reason); };
        environment.clock = clock;
        environment.minimumDuration = [this](SupportContent::LoadingFlow) { return minimum; };
        return environment;
    }
};

// One web feature's domain on the test store and the test backend: every state change and
// every action its effects send back is checked; the login answers at once or on the clock.
struct DomainFeature : World {
    std::shared_ptr<Test::TestBackend> backend =
        Test::TestBackend::make(clock, Mode::prerelease(Mode::PrereleaseEnvironment::development));
    Test::TestStore<State, Action, Environment> store;
    explicit DomainFeature(Kind kind)
        : store(State{}, reducer({kind, Configuration{}}), environment(backend->client())) {}

    void answerLogin(QByteArray body, int status = 200, Clock::Duration after = {}) {
        backend->answer(ResourceID::tokenLogin, std::move(body), status, after);
    }
};

// The kit's client over the local backend, for the screens and entries that go over the wire.
struct ServedWorld : World {
    Test::TestServer server;
    std::shared_ptr<QuillmarkAPI> api = makeAPI(server);

    ~ServedWorld() { Setting::setOverride(QStringLiteral("api_base_url"), std::nullopt); }

    void answerLogin(QByteArray body, int status = 200, int delayMs = 0) {
        server.route("POST", QStringLiteral("/ttp/v3/login"),
                     [body, status, delayMs](const Test::TestServer::Request&) {
                         Test::TestServer::Reply reply(status, body);
                         reply.delayMs = delayMs;
                         return reply;
                     });
    }

private:
    static std::shared_ptr<QuillmarkAPI> makeAPI(Test::TestServer& server) {
        Setting::setOverride(QStringLiteral("api_base_url"), server.url(QStringLiteral("/ttp/v3")).toString());
        return QuillmarkAPI::make(QStringLiteral("SUB-KEY"), Mode::prerelease(Mode::PrereleaseEnvironment::development),
                                  ResponseProvider::live(), false, std::nullopt,
                                  [](LoginReason) -> QCoro::Task<Result<LoginCredential, QString>> {
                                      co_return Result<LoginCredential, QString>::success(
                                          LoginCredential{"host-token"});
                                  });
    }
};

// One web feature's live store, for its screens; every action is recorded before the
// feature's reducer sees it.
struct Feature : ServedWorld {
    QList<Action> actions;
    std::shared_ptr<WebFeatureStore> store;

    explicit Feature(Kind kind) {
        WebFeatureReducer recorder([this](State&, const Action& action, Environment&) -> std::optional<Effect<Action>> {
            actions.append(action);
            return std::nullopt;
        });
        store = WebFeatureStore::make(State{}, WebFeatureReducer::combine({recorder, reducer({kind, Configuration{}})}),
                                      environment(BackendClient::live(api)));
    }

    const State& state() const { return store->state(); }
    void send(const Action& action) { store->send(action); }

    template <class A>
    int count() const {
        return int(std::count_if(actions.begin(), actions.end(),
                                 [](const Action& a) { return std::holds_alternative<A>(a); }));
    }
};

} // namespace QM::WebFeatureTest
