#include "UI/URLOpener.h"

#include <QDesktopServices>

#include "UI/Namespace.h"

namespace QM::UI {

namespace {
URLOpener::Handler& handler() {
    static URLOpener::Handler instance;
    return instance;
}
} // namespace

bool URLOpener::open(const QUrl& url) {
    if (!url.isValid()) return false;
    if (handler()) return handler()(url);
    return QDesktopServices::openUrl(url);
}

void URLOpener::setHandler(Handler h) { handler() = std::move(h); }

} // namespace QM::UI
