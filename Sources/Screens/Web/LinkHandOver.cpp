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

// The engine marks as trusted the clicks it makes itself: for a label's control, for a form's
// default button on Enter, for a link the page focused and the user's Enter reached. So a click
// leaves only when the user's own pointer press and release were both on the link and on the
// click's target (a label's click on its control has the control as target, not what was
// pressed), or when it follows the user's Enter on the link itself after the user moved the
// focus there (a script's focus() comes with no input device). Each press counts for one click.
// Waits for the end of the click's bubbling, after the page's own handlers: a link the page
// handles itself (a route inside the page) stays. Blob, data and script links are the page's.
constexpr const char* handOverScript = R"JS(
(function() {
    "use strict";
    var marker = "%1:%2?";
    var pressed = null, released = null, focused = null, keyed = null;
    function linkIn(path) {
        return path.find(function(n) { return (n.tagName === "A" || n.tagName === "AREA") && n.href; });
    }
    function holds(path, nodes) {
        return !!path && nodes.every(function(n) { return path.indexOf(n) >= 0; });
    }
    window.addEventListener("pointerdown", function(e) {
        if (!e.isTrusted) return;
        pressed = e.isPrimary && e.button === 0 ? e.composedPath() : null;
        released = keyed = null;
    }, true);
    window.addEventListener("pointerup", function(e) {
        if (e.isTrusted) released = pressed && e.isPrimary && e.button === 0 ? e.composedPath() : null;
    }, true);
    window.addEventListener("pointercancel", function(e) {
        if (e.isTrusted) pressed = released = null;
    }, true);
    window.addEventListener("focusin", function(e) {
        if (!e.isTrusted) return;
        var target = e.composedPath()[0];
        if (e.sourceCapabilities) focused = target;
        else if (target !== focused) focused = null;
    }, true);
    window.addEventListener("keydown", function(e) {
        if (!e.isTrusted) return;
        var target = e.composedPath()[0];
        pressed = released = null;
        keyed = e.key === "Enter" && !e.repeat && target === focused && linkIn([target]) ? target : null;
    }, true);
    window.addEventListener("keyup", function(e) {
        if (e.isTrusted) keyed = null;
    }, true);
    window.addEventListener("click", function(e) {
        if (!e.isTrusted) return;
        var down = pressed, up = released, key = keyed;
        pressed = released = keyed = null;
        if (e.button !== 0) return;
        var path = e.composedPath(), link = linkIn(path);
        if (!link || ["blob:", "data:", "javascript:"].indexOf(link.protocol) >= 0) return;
        var aimed = [path[0], link];
        if (!(holds(down, aimed) && holds(up, aimed)) && !(key && key === path[0] && key === link)) return;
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
