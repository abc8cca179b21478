/*
 * Opens URLs through a replaceable handler, or through QDesktopServices when none is set; openLink
 * first passes a link through an allow-list of schemes.
 */
#include "UI/URLOpener.h"

#include <QDesktopServices>
#include <QStringList>

#include "UI/Namespace.h"

namespace QM::UI {

namespace {
URLOpener::Handler& handler() {
    // A function-local static built on first use; it stays empty until setHandler gives it a
    // function.
    static URLOpener::Handler instance;
    return instance;
}
} // namespace

bool URLOpener::open(const QUrl& url) {
    if (!url.isValid()) return false;
    if (handler()) return handler()(url);
    return QDesktopServices::openUrl(url);
}

bool URLOpener::mayOpenLink(const QUrl& url) {
    // Never a scheme that runs script, reaches files or shares, or opens system settings.
    static const QStringList schemes{QStringLiteral("http"), QStringLiteral("https"), QStringLiteral("mailto"),
                                     QStringLiteral("tel"), QStringLiteral("sms")};
    // The scheme is compared lower-cased, so "HTTPS:" passes; a relative URL has an empty scheme
    // and is refused.
    return url.isValid() && schemes.contains(url.scheme().toLower());
}

// Short-circuits: a refused link never reaches the handler or the system.
bool URLOpener::openLink(const QUrl& url) { return mayOpenLink(url) && open(url); }

void URLOpener::setHandler(Handler h) { handler() = std::move(h); }

} // namespace QM::UI
