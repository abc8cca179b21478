/*
 * Turns each card read failure into a stable name (caseName) and a sentence for display
 * (localizedDescription). Both functions switch over every enumerator with no default and return a
 * fixed text when the value matches none.
 */
#include "Platform/ContactlessReader/ContactlessReadError.h"

#include "Platform/Namespace.h"

namespace QM::Platform {

// The returned names spell the enumerators exactly, so a name can be matched back to its case.
QString caseName(ContactlessReadError error) {
    switch (error) {
    case ContactlessReadError::readCancelled: return QStringLiteral("readCancelled");
    case ContactlessReadError::readTimedOut: return QStringLiteral("readTimedOut");
    case ContactlessReadError::cardReadFailed: return QStringLiteral("cardReadFailed");
    case ContactlessReadError::invalidAmount: return QStringLiteral("invalidAmount");
    case ContactlessReadError::invalidCurrencyCode: return QStringLiteral("invalidCurrencyCode");
    case ContactlessReadError::readerSessionExpired: return QStringLiteral("readerSessionExpired");
    case ContactlessReadError::readerSessionBusy: return QStringLiteral("readerSessionBusy");
    }
    // Reached only by a value outside the enumerators, such as one cast from an integer; 0 lands
    // here because the cases start at 1.
    return QStringLiteral("unknown");
}

QString localizedDescription(ContactlessReadError error) {
    switch (error) {
    case ContactlessReadError::readCancelled: return QStringLiteral("The card read was cancelled.");
    case ContactlessReadError::readTimedOut: return QStringLiteral("No card was presented in time.");
    case ContactlessReadError::cardReadFailed: return QStringLiteral("The card could not be read.");
    case ContactlessReadError::invalidAmount: return QStringLiteral("The amount is not valid.");
    case ContactlessReadError::invalidCurrencyCode: return QStringLiteral("The currency code is not valid.");
    case ContactlessReadError::readerSessionExpired: return QStringLiteral("The reader session has expired.");
    case ContactlessReadError::readerSessionBusy:
        return QStringLiteral("The reader session is busy with another read.");
    }
    // The same kind of value gets a general failure sentence instead of a specific one.
    return QStringLiteral("The card read failed.");
}

} // namespace QM::Platform
