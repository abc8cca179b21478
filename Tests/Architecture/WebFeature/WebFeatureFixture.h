#pragma once

#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>

#include "API/QuillmarkAPI.h"
#include "Architecture/WebFeature/WebFeatureReducer.h"
#include "Core/Setting.h"
#include "Core/Store.h"
#include "Support/TestServer.h"

namespace QM::WebFeatureTest {

using namespace WebFeature;

inline const QString& accessToken() {
    static const QString token = QStringLiteral("ACCESS-TOKEN-0123456789");
    return token;
}

// The backend's login answer: a success with the given page URLs (key → URL), or an
// enrolment answer, which carries no token.
inline QByteArray loginAnswer(const QJsonObject& moduleUrls, bool enrolment = false) {
    QJsonObject login = enrolment
                            ? QJsonObject{{"webViewUrl", "https://enrol.example/start"}}
                            : QJsonObject{{"accessToken", accessToken()},
                                          {"status", QJsonObject{{"kind", "NotEnabled"},
                                                                 {"status", QJsonObject{{"presentableDescription", "x"}}}}}};
    const QJsonObject data{{"loginStatus", enrolment ? "NeedsEnrollment" : "LoginSuccess"},
                           {"login", login},
                           {"moduleUrls", moduleUrls},
                           {"tapToPayRates", QJsonValue::Null},
                           {"showTtpAffordance", false}};
    return QJsonDocument(QJsonObject{{"id", "id"}, {"date", "2026-01-01T12:00:00.000Z"}, {"result", "Success"}, {"data", data}})
        .toJson(QJsonDocument::Compact);
}

// One web feature's store over the local backend and a test clock; every action is
// recorded before the feature's reducer sees it.
struct Feature {
    Test::TestServer server;
    std::shared_ptr<TestClock> clock = std::make_shared<TestClock>();
    QList<Action> actions;
    QList<DismissalReason> dismissals;
    Clock::Duration minimum{0};
    std::shared_ptr<QuillmarkAPI> api;
    std::shared_ptr<WebFeatureStore> store;

    explicit Feature(Kind kind) {
        Setting::setOverride(QStringLiteral("api_base_url"), server.url(QStringLiteral("/ttp/v3")).toString());
        const Mode mode = Mode::prerelease(Mode::PrereleaseEnvironment::development);
        api = QuillmarkAPI::make(QStringLiteral("SUB-KEY"), mode, ResponseProvider::live(), false, std::nullopt,
                                 [](LoginReason) -> QCoro::Task<Result<LoginCredential, QString>> {
                                     co_return Result<LoginCredential, QString>::success(LoginCredential{"host-token"});
                                 });
        Environment environment;
        environment.api = api;
        environment.dismiss = [this](DismissalReason reason) { dismissals.append(reason); };
        environment.clock = clock;
        environment.minimumDuration = [this](Support::LoadingFlow) { return minimum; };
        WebFeatureReducer recorder([this](State&, const Action& action, Environment&) -> std::optional<Effect<Action>> {
            actions.append(action);
            return std::nullopt;
        });
        store = WebFeatureStore::make(State{}, WebFeatureReducer::combine({recorder, reducer({kind, Configuration{}})}),
                                      std::move(environment));
    }
    ~Feature() { Setting::setOverride(QStringLiteral("api_base_url"), std::nullopt); }

    const State& state() const { return store->state(); }
    void send(const Action& action) { store->send(action); }

    void answerLogin(QByteArray body, int status = 200, int delayMs = 0) {
        server.route("POST", QStringLiteral("/ttp/v3/login"), [body, status, delayMs](const Test::TestServer::Request&) {
            Test::TestServer::Reply reply(status, body);
            reply.delayMs = delayMs;
            return reply;
        });
    }

    template <class A>
    int count() const {
        return int(std::count_if(actions.begin(), actions.end(), [](const Action& a) { return std::holds_alternative<A>(a); }));
    }
};

} // namespace QM::WebFeatureTest
