/*
 * Converts the reader session's read errors into the payment session's and prints them. Both enums
 * come from one list, so the conversion is a cast by position.
 */
#include "ProximityReader/PaymentSession/ReadError.h"

#include <array>

#include "ProximityReader/Namespace.h"

namespace QM::ProximityReader {

ReadError::ReadError(Case kind, std::optional<QString> text) : kind_(kind) {
    // Any other case drops the text, so for example ReadError(cardReadFailed, "x") equals
    // ReadError(cardReadFailed).
    if (kind == Case::invalidVASMerchants || kind == Case::invalidVASRequestParameters) text_ = std::move(text);
}

// The session's cases are ours before `unknown`, in the same order (one list makes both).
ReadError::ReadError(const PaymentCardReaderSession::ReadError& sessionError)
    : ReadError(static_cast<Case>(sessionError.kind()), sessionError.text()) {}

QString ReadError::description() const {
    // The macro expands to each quoted name followed by a comma, and "unknown" closes the list at
    // the index of Case::unknown.
    static constexpr std::array names = {
        QM_READ_ERROR_CASES(QM_READ_ERROR_CASE_NAME) "unknown",
    };
    static_assert(names.size() == static_cast<std::size_t>(Case::unknown) + 1);
    const QString name = QString::fromLatin1(names[static_cast<std::size_t>(kind_)]);
    if (kind_ != Case::invalidVASMerchants && kind_ != Case::invalidVASRequestParameters) return name;
    // The text is quoted, as in invalidVASMerchants("abc"); a missing text prints
    // invalidVASMerchants(nil).
    return name + QLatin1Char('(') + (text_ ? QLatin1Char('"') + *text_ + QLatin1Char('"') : QStringLiteral("nil")) +
           QLatin1Char(')');
}

} // namespace QM::ProximityReader
