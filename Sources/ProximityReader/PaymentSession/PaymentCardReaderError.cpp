/*
 * Builds the payload-carrying reader errors and turns any error into text. The three factories
 * start from the plain case and attach a date or a text. description() then joins the name from
 * caseName with that payload in parentheses, and prints every other case by name alone.
 */
#include "ProximityReader/PaymentSession/PaymentCardReaderError.h"

#include <array>

#include "Core/Log.h"
#include "ProximityReader/Namespace.h"

namespace QM::ProximityReader {

PaymentCardReaderError PaymentCardReaderError::deviceBanned(std::optional<QDateTime> until) {
    PaymentCardReaderError error(Case::deviceBanned);
    error.date_ = std::move(until);
    return error;
}

PaymentCardReaderError PaymentCardReaderError::invalidReaderToken(std::optional<QString> text) {
    PaymentCardReaderError error(Case::invalidReaderToken);
    error.text_ = std::move(text);
    return error;
}

PaymentCardReaderError PaymentCardReaderError::prepareFailed(std::optional<QString> text) {
    PaymentCardReaderError error(Case::prepareFailed);
    error.text_ = std::move(text);
    return error;
}

QString PaymentCardReaderError::caseName(Case kind) {
    // Indexed by the enum's integer value, so the names must stay in exactly the order of Case.
    static constexpr std::array names = {
        "deviceBanned",
        "invalidReaderToken",
        "prepareFailed",
        "accountAlreadyLinked",
        "accountLinkingCancelled",
        "accountLinkingFailed",
        "accountLinkingRequiresiCloudSignIn",
        "accountNotLinked",
        "backgroundRequestNotAllowed",
        "emptyReaderToken",
        "invalidMerchant",
        "merchantBlocked",
        "modelNotSupported",
        "networkAuthenticationError",
        "networkError",
        "notAllowed",
        "notReady",
        "osVersionNotSupported",
        "passcodeDisabled",
        "prepareExpired",
        "readerBusy",
        "readerMemoryFull",
        "serviceConnectionError",
        "tokenExpired",
        "unsupported",
    };
    // A case added without a name fails to compile here: 25 names cover unsupported at index 24. A
    // reordering is not caught.
    static_assert(names.size() == static_cast<std::size_t>(Case::unsupported) + 1);
    return QString::fromLatin1(names[static_cast<std::size_t>(kind)]);
}

QString PaymentCardReaderError::description() const {
    const QString name = caseName(kind_);
    switch (kind_) {
    case Case::deviceBanned:
        // A deviceBanned made without a date, or through the plain constructor, prints
        // "deviceBanned(nil)"; a date is printed as ISO 8601 text.
        return name + QLatin1Char('(') + (date_ ? date_->toString(Qt::ISODate) : QStringLiteral("nil")) +
               QLatin1Char(')');
    case Case::invalidReaderToken:
    case Case::prepareFailed:
        // The text goes through Log::outside before it is joined; a missing text prints, for
        // example, "prepareFailed(nil)".
        return name + QLatin1Char('(') + (text_ ? Log::outside(*text_) : QStringLiteral("nil")) + QLatin1Char(')');
    // Every other case ignores date_ and text_, which only the factories set.
    default: return name;
    }
}

} // namespace QM::ProximityReader
