#include "Screens/Web/LinkHandOver.h"

#include <QUuid>
#include <QWebEngineNewWindowRequest>
#include <QWebEnginePage>
#include <QWebEngineScript>
#include <QWebEngineScriptCollection>
#include <QWebEngineSettings>

#include "Screens/Namespace.h"
#include "UI/URLOpener.h"

namespace QM::Screens::Web {

namespace {

const QString markerScheme = QStringLiteral("quillmark-link");

// Waits for the end of the click's bubbling, after the page's own handlers: a link the page
// handles itself (a route inside the page) stays. Blob, data and script links are the page's.
constexpr const char* handOverScript = R"JS(
(function() {
    "use strict";
    var marker = "%1:%2?";
    window.addEventListener("click", function(e) {
        if (!e.isTrusted || e.button !== 0) return;
        var link = e.composedPath().find(function(n) { return (n.tagName === "A" || n.tagName === "AREA") && n.href; });
        if (!link || ["blob:", "data:", "javascript:"].indexOf(link.protocol) >= 0) return;
        window.addEventListener("click", function(end) {
            if (end !== e || e.defaultPrevented) return;
            e.preventDefault();
            window.open(marker + encodeURIComponent(link.href));
        }, { once: true });
    }, true);
})();
)JS";

} // namespace

LinkHandOver::LinkHandOver(QWebEnginePage* page) : QObject(page), key_(QUuid::createUuid().toString(QUuid::Id128)) {
    page->settings()->setUnknownUrlSchemePolicy(QWebEngineSettings::DisallowUnknownUrlSchemes);

    QWebEngineScript script;
    script.setName(QStringLiteral("quillmarkLinks"));
    script.setSourceCode(QString::fromLatin1(handOverScript).arg(markerScheme, key_));
    script.setInjectionPoint(QWebEngineScript::DocumentCreation);
    script.setWorldId(QWebEngineScript::ApplicationWorld);
    script.setRunsOnSubFrames(true);
    page->scripts().insert(script);

    // Any other new window (a page's window.open, a link to a new tab) is not made.
    connect(page, &QWebEnginePage::newWindowRequested, this, [this](QWebEngineNewWindowRequest& request) {
        const QUrl marker = request.requestedUrl();
        if (!request.isUserInitiated() || marker.scheme() != markerScheme || marker.path() != key_) return;
        const QUrl link(QUrl::fromPercentEncoding(marker.query(QUrl::FullyEncoded).toLatin1()), QUrl::StrictMode);
        if (UI::URLOpener::openLink(link)) emit linkOpened(link);
        else if (!UI::URLOpener::mayOpenLink(link)) emit linkRefused(link);
    });
}

} // namespace QM::Screens::Web
