#include "ProximityReader/PaymentSession/ReadError.h"

#include <array>

namespace QM {

ReadError::ReadError(Case kind, std::optional<QString> text) : kind_(kind) {
    if (kind == Case::invalidVASMerchants || kind == Case::invalidVASRequestParameters) text_ = std::move(text);
}

// The session's cases are the first 27 of ours, in the same order.
ReadError::ReadError(const PaymentCardReaderSession::ReadError& sessionError)
    : ReadError(static_cast<Case>(sessionError.kind()), sessionError.text()) {}

QString ReadError::description() const {
    static constexpr std::array names = {
        "invalidVASMerchants",
        "invalidVASRequestParameters",
        "readNotAllowed",
        "readFromBackgroundError",
        "readerServiceConnectionError",
        "readerServiceError",
        "noReaderSession",
        "readerSessionExpired",
        "readerTokenExpired",
        "readerSessionNetworkError",
        "readerSessionAuthenticationError",
        "readerSessionBusy",
        "readCancelled",
        "invalidAmount",
        "invalidCurrencyCode",
        "nfcDisabled",
        "readNotAllowedDuringCall",
        "passcodeDisabled",
        "cardReadFailed",
        "vasReadFail",
        "paymentReadFailed",
        "paymentCardDeclined",
        "pinEntryFailed",
        "pinTokenInvalid",
        "pinEntryTimeout",
        "pinCancelled",
        "pinNotAllowed",
        "unknown",
    };
    static_assert(names.size() == static_cast<std::size_t>(Case::unknown) + 1);
    const QString name = QString::fromLatin1(names[static_cast<std::size_t>(kind_)]);
    if (kind_ != Case::invalidVASMerchants && kind_ != Case::invalidVASRequestParameters) return name;
    return name + QLatin1Char('(') + (text_ ? QLatin1Char('"') + *text_ + QLatin1Char('"') : QStringLiteral("nil")) +
           QLatin1Char(')');
}

} // namespace QM
