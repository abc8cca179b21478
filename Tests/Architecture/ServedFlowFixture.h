#pragma once

#include <QElapsedTimer>
#include <QSettings>
#include <QTemporaryDir>

#include "API/QuillmarkAPI.h"
#include "Architecture/Analytics/AnalyticsService.h"
#include "Architecture/FlowFixture.h"
#include "Core/Setting.h"
#include "Harness/EventTimeout.h"
#include "Harness/TestServer.h"

using namespace QM::Architecture;

namespace QM::DomainTest {

// A whole Tap to Pay flow over the local test server, a test clock and scripted processors: for the
// screens whose keyed charge reaches its services over the wire.
struct ServedFlow : Flow {
    Test::TestServer server;
    QList<LoginReason> loginReasons;
    std::shared_ptr<QuillmarkAPI> api;
    // Where the flow's defaults are written, so a test can read every file the flow wrote.
    QTemporaryDir settingsDir;

    // A test mode by default: only there may the backend be a plain-http local server.
    explicit ServedFlow(bool onboarded = true, Mode mode = Mode::prerelease(Mode::PrereleaseEnvironment::staging))
        : Flow(onboarded) {
        Setting::setOverride(QStringLiteral("api_base_url"), server.url(QStringLiteral("/ttp/v3")).toString());
        api = QuillmarkAPI::make(QStringLiteral("SUB-KEY"), mode, ResponseProvider::live(), true, std::nullopt,
                                 [this](LoginReason reason) -> QCoro::Task<Result<LoginCredential, QString>> {
                                     loginReasons.append(reason);
                                     co_return Result<LoginCredential, QString>::success(LoginCredential{"host-token"});
                                 });
        Environment environment = scriptedEnvironment(BackendClient::live(api), onboarded);
        environment.analytics = AnalyticsService::liveShared();
        environment.defaults = Defaults::live(
            std::make_shared<QSettings>(settingsDir.filePath(QStringLiteral("defaults.ini")), QSettings::IniFormat));
        environment.defaults.setPreviouslyOnboarded(onboarded);
        // The keyed charge's services over the wire, to the local servers the test points them at.
        environment.manualCardEntry = ManualCardEntryServices::live();
        store = recordingStore(std::move(environment));
    }

    ~ServedFlow() { Setting::setOverride(QStringLiteral("api_base_url"), std::nullopt); }

    void answer(const QString& method, const QString& path, QByteArray body, int status = 200) {
        server.route(method, QStringLiteral("/ttp/v3/") + path, [body, status](const Test::TestServer::Request&) {
            return Test::TestServer::Reply(status, body);
        });
    }
    void answerLogin(const QJsonObject& login) { answer("POST", "login", Backend::envelope(login)); }

    // Runs the event loop until the condition holds (network answers arrive) or the event is
    // given up on.
    bool waitUntil(const std::function<bool()>& condition) {
        QElapsedTimer timer;
        timer.start();
        while (!condition()) {
            if (timer.elapsed() > Test::eventTimeoutMs) return false;
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        }
        return true;
    }

    // Logs in an enabled merchant and goes on to the charge screen.
    bool reachPresale(const QJsonObject& status = Backend::enabled(),
                      std::optional<QJsonObject> settings = Backend::settings(false, true, QStringLiteral("8.25"))) {
        answerLogin(Backend::login(status, settings));
        send(Actions::Start{});
        return waitUntil([this] { return count<Actions::LoadingFinished>() > 0; });
    }

    static QJsonObject body(const Test::TestServer::Request& request) {
        return QJsonDocument::fromJson(request.body).object();
    }
};

} // namespace QM::DomainTest
