/*
 * Gives `ManualCardEntryError` its text forms. `carriesError` picks out the four kinds whose
 * carried text belongs to the error, and `caseName` maps each kind to its identifier.
 * `description` adds the carried text for logs, while `localizedDescription` builds the
 * user-facing sentence around the numeric code. Equality in the header also depends on
 * `carriesError`, so a new kind must be added to both switches.
 */
#include "Architecture/ManualCardEntry/ManualCardEntryError.h"

#include "Architecture/Namespace.h"
#include "Core/Log.h"

namespace QM::Architecture {

// Every other kind falls to `default`, so its `carriedError` is ignored by description and
// equality.
bool ManualCardEntryError::carriesError() const {
    switch (kind) {
    case Kind::cardRefUrlSessionError:
    case Kind::turnstileLoadFailed:
    case Kind::cardRefError:
    case Kind::kountError: return true;
    default: return false;
    }
}

QString ManualCardEntryError::caseName() const {
    switch (kind) {
    case Kind::cardRefUrlSessionError: return QStringLiteral("cardRefUrlSessionError");
    case Kind::turnstileLoadFailed: return QStringLiteral("turnstileLoadFailed");
    case Kind::cardRefError: return QStringLiteral("cardRefError");
    case Kind::kountError: return QStringLiteral("kountError");
    case Kind::timeout: return QStringLiteral("timeout");
    case Kind::turnstileBadMessageName: return QStringLiteral("turnstileBadMessageName");
    case Kind::turnstileError: return QStringLiteral("turnstileError");
    case Kind::turnstileNoTokenInJSON: return QStringLiteral("turnstileNoTokenInJSON");
    case Kind::turnstileNoErrorInJSON: return QStringLiteral("turnstileNoErrorInJSON");
    case Kind::missingSettingsOrDetails: return QStringLiteral("missingSettingsOrDetails");
    case Kind::cardRefNoBodyError: return QStringLiteral("cardRefNoBodyError");
    case Kind::cardRefHttpError: return QStringLiteral("cardRefHttpError");
    case Kind::cardRefNotFoundError: return QStringLiteral("cardRefNotFoundError");
    case Kind::cardRefSaysItIsError: return QStringLiteral("cardRefSaysItIsError");
    case Kind::cardRefBadCardType: return QStringLiteral("cardRefBadCardType");
    case Kind::kountGeneralError: return QStringLiteral("kountGeneralError");
    }
    // Reached only for a value outside the enumerators, which yields an empty name.
    return {};
}

QString ManualCardEntryError::description() const {
    // For example, `cardRefError` carrying "x" reads "cardRefError(x)", and `timeout` reads just
    // "timeout".
    if (!carriesError()) return caseName();
    // The carried error is a device's, a page's or an answer's text.
    return caseName() + QLatin1Char('(') + Log::outside(carriedError) + QLatin1Char(')');
}

// The code is the kind's position. For example, `cardRefError` is 2 and gives "...error 2.)";
// carried text is added after a space only when the kind carries text and the text is non-empty.
QString ManualCardEntryError::localizedDescription() const {
    QString text =
        QStringLiteral("The operation couldn't be completed. (QM.ManualCardEntryError error %1.)").arg(code());
    if (carriesError() && !carriedError.isEmpty()) text += QLatin1Char(' ') + carriedError;
    return text;
}

} // namespace QM::Architecture
