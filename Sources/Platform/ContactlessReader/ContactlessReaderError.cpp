/*
 * Gives each reader failure, from linking an account or preparing a session, a stable name and a
 * sentence for display. Both functions switch over all eight enumerators with no default and fall
 * back to a fixed text for anything else.
 */
#include "Platform/ContactlessReader/ContactlessReaderError.h"

#include "Platform/Namespace.h"

namespace QM::Platform {

// Names match the enumerators letter for letter. "unknown" covers any other value, such as 0 cast
// from an integer, since the cases start at 1.
QString caseName(ContactlessReaderError error) {
    switch (error) {
    case ContactlessReaderError::invalidToken: return QStringLiteral("invalidToken");
    case ContactlessReaderError::accountNotLinked: return QStringLiteral("accountNotLinked");
    case ContactlessReaderError::accountAlreadyLinked: return QStringLiteral("accountAlreadyLinked");
    case ContactlessReaderError::accountLinkingFailed: return QStringLiteral("accountLinkingFailed");
    case ContactlessReaderError::notReady: return QStringLiteral("notReady");
    case ContactlessReaderError::networkError: return QStringLiteral("networkError");
    case ContactlessReaderError::serviceConnectionError: return QStringLiteral("serviceConnectionError");
    case ContactlessReaderError::prepareFailed: return QStringLiteral("prepareFailed");
    }
    return QStringLiteral("unknown");
}

// The sentences are fixed English text built with QStringLiteral, not looked up through a
// translation call. A value outside the enumerators gets the general sentence at the end.
QString localizedDescription(ContactlessReaderError error) {
    switch (error) {
    case ContactlessReaderError::invalidToken: return QStringLiteral("The reader token is not valid.");
    case ContactlessReaderError::accountNotLinked:
        return QStringLiteral("No merchant account is linked to this reader.");
    case ContactlessReaderError::accountAlreadyLinked: return QStringLiteral("The merchant account is already linked.");
    case ContactlessReaderError::accountLinkingFailed:
        return QStringLiteral("The merchant account could not be linked.");
    case ContactlessReaderError::notReady: return QStringLiteral("The card reader is not ready.");
    case ContactlessReaderError::networkError: return QStringLiteral("The card reader could not reach its service.");
    case ContactlessReaderError::serviceConnectionError:
        return QStringLiteral("The card reader service is unavailable.");
    case ContactlessReaderError::prepareFailed: return QStringLiteral("The card reader could not be prepared.");
    }
    return QStringLiteral("The card reader failed.");
}

} // namespace QM::Platform
