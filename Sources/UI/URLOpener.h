#pragma once

#include <functional>

#include <QUrl>

#include "UI/Namespace.h"

namespace QM::UI {

// Asks the system to open a URL (web pages, "tel:" links). A host or a test may put
// its own handler in place of the system's.
class URLOpener {
public:
    using Handler = std::function<bool(const QUrl&)>;

    static bool open(const QUrl& url);
    // A link from a page or an article the user activated: handed to the system only for
    // a scheme a desktop may safely hand on (a browser, a mail, phone or message app).
    static bool mayOpenLink(const QUrl& url);
    static bool openLink(const QUrl& url);
    // An empty handler restores the system's.
    static void setHandler(Handler handler);
};

} // namespace QM::UI
