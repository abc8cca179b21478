/*
 * Maps each login and dismissal reason to its enumerator's name as text; for example,
 * LoginReason::timer gives "timer".
 */
#include <Quillmark/Login.h>

namespace QM {

QString description(LoginReason reason) {
    switch (reason) {
    case LoginReason::first: return QStringLiteral("first");
    case LoginReason::retry: return QStringLiteral("retry");
    case LoginReason::timer: return QStringLiteral("timer");
    case LoginReason::polling: return QStringLiteral("polling");
    }
    // A value outside the listed cases gives an empty string.
    return {};
}

QString description(DismissalReason reason) {
    switch (reason) {
    case DismissalReason::userInitiated: return QStringLiteral("userInitiated");
    case DismissalReason::notAuthorized: return QStringLiteral("notAuthorized");
    case DismissalReason::forbidden: return QStringLiteral("forbidden");
    case DismissalReason::stopped: return QStringLiteral("stopped");
    }
    return {};
}

} // namespace QM
