#include "Screens/ManualCardEntry/ChallengePage.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QWebChannel>
#include <QWebEngineLoadingInfo>
#include <QWebEngineScript>
#include <QWebEngineScriptCollection>

namespace QM::Screens {

namespace {

// Runs in the page's own world: hands each message to the isolated world as a DOM event,
// JSON-encoded so that only plain data crosses.
const char* pageScript = R"JS(
(function () {
    var handlers = new Proxy({}, {
        get: function (target, name) {
            return { postMessage: function (body) {
                document.dispatchEvent(new CustomEvent('qm-script-message',
                    { detail: JSON.stringify({ name: String(name), body: body }) }));
            } };
        }
    });
    window.webkit = { messageHandlers: handlers };
})();
)JS";

// Runs in an isolated world that the page's scripts cannot reach; only it holds the channel.
const char* bridgeScript = R"JS(
(function () {
    var bridge = null, queue = [];
    document.addEventListener('qm-script-message', function (event) {
        if (typeof event.detail !== 'string') return;
        if (bridge) { bridge.post(event.detail); } else { queue.push(event.detail); }
    });
    new QWebChannel(qt.webChannelTransport, function (channel) {
        bridge = channel.objects.challengeBridge;
        queue.forEach(function (m) { bridge.post(m); });
        queue = [];
    });
})();
)JS";

QWebEngineScript script(const QString& name, const QString& source, quint32 world) {
    QWebEngineScript s;
    s.setName(name);
    s.setSourceCode(source);
    s.setInjectionPoint(QWebEngineScript::DocumentCreation);
    s.setWorldId(world);
    s.setRunsOnSubFrames(false);
    return s;
}

} // namespace

class ChallengePage::Bridge : public QObject {
    Q_OBJECT
public:
    explicit Bridge(ChallengePage* page) : QObject(page), page_(page) {}

    Q_INVOKABLE void post(const QString& message) {
        if (page_->tornDown_ || !page_->isChallengeOrigin(page_->url())) return;
        const QJsonDocument document = QJsonDocument::fromJson(message.toUtf8());
        if (!document.isObject()) return;
        const QVariantMap map = document.object().toVariantMap();
        emit page_->scriptMessage(map.value(QStringLiteral("name")).toString(), map.value(QStringLiteral("body")));
    }

private:
    ChallengePage* page_;
};

ChallengePage::ChallengePage(QUrl challengeURL, QObject* parent)
    : Web::ConsolePage(parent), challengeURL_(std::move(challengeURL)) {
    installBridge();
    connect(this, &QWebEnginePage::loadingChanged, this, [this](const QWebEngineLoadingInfo& info) {
        if (tornDown_ || info.status() != QWebEngineLoadingInfo::LoadFailedStatus) return;
        // A refused navigation away is not a failure of the challenge itself.
        if (!isChallengeOrigin(info.url())) return;
        emit loadFailed(info.errorString());
    });
}

ChallengePage::~ChallengePage() {
    // Ended (by its screen, or by the kit's end of its pages as the application or the process
    // ends): a load the engine stops on the way is no failure of the challenge.
    tornDown_ = true;
    disconnect(this, &QWebEnginePage::loadingChanged, this, nullptr);
}

void ChallengePage::installBridge() {
    QFile channelScript(QStringLiteral(":/qtwebchannel/qwebchannel.js"));
    channelScript.open(QIODevice::ReadOnly);
    const QString channelSource = QString::fromUtf8(channelScript.readAll());
    scripts().insert(
        script(QStringLiteral("challenge-page"), QString::fromLatin1(pageScript), QWebEngineScript::MainWorld));
    scripts().insert(script(QStringLiteral("challenge-bridge"), channelSource + QString::fromLatin1(bridgeScript),
                            QWebEngineScript::ApplicationWorld));
    channel_ = new QWebChannel(this);
    channel_->registerObject(QStringLiteral("challengeBridge"), new Bridge(this));
    setWebChannel(channel_, QWebEngineScript::ApplicationWorld);
}

void ChallengePage::start() {
    // No time-out of its own: the processing screen's cap covers the load too.
    load(challengeURL_);
}

void ChallengePage::tearDown() {
    if (tornDown_) return;
    tornDown_ = true;
    setWebChannel(nullptr);
    scripts().clear();
    triggerAction(QWebEnginePage::Stop);
    setHtml(QString());
}

bool ChallengePage::isChallengeOrigin(const QUrl& url) const {
    return url.scheme() == challengeURL_.scheme() && url.host() == challengeURL_.host() &&
           url.port(-1) == challengeURL_.port(-1);
}

bool ChallengePage::acceptNavigationRequest(const QUrl& url, NavigationType type, bool isMainFrame) {
    if (tornDown_)
        return url.isEmpty() || url.scheme() == QLatin1String("about") || url.scheme() == QLatin1String("data");
    // The challenge service runs its widget in frames of its own; the page itself stays put.
    if (isMainFrame && !isChallengeOrigin(url)) return false;
    return QWebEnginePage::acceptNavigationRequest(url, type, isMainFrame);
}

} // namespace QM::Screens

#include "ChallengePage.moc"

#include "Screens/Namespace.h"
