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
    // An empty handler restores the system's.
    static void setHandler(Handler handler);
};

} // namespace QM::UI
