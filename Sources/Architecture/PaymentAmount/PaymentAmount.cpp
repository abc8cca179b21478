/*
 * Gives the text forms of payment validity and amounts, and builds an amount that is already
 * complete.
 */
#include "Architecture/PaymentAmount/PaymentAmount.h"

#include "Architecture/Namespace.h"

namespace QM::Architecture {

QString description(PaymentValidity validity) {
    switch (validity) {
    case PaymentValidity::valid: return QStringLiteral("valid");
    case PaymentValidity::lessThanOne: return QStringLiteral("lessThanOne");
    case PaymentValidity::missingCents: return QStringLiteral("missingCents");
    case PaymentValidity::tooMuch: return QStringLiteral("tooMuch");
    }
    return {};
}

// Marks the amount valid without checking it, so any value, even zero, is reported valid. The
// formatted text comes from the value's currency string.
PaymentAmount PaymentAmount::of(const Decimal& value) {
    PaymentAmount amount;
    amount.decimal = value;
    amount.formatted = value.currencyString();
    amount.validity = PaymentValidity::valid;
    amount.isValid = true;
    return amount;
}

// isValid prints as true or false and validity by its case name, for example validity: tooMuch.
QString PaymentAmount::description() const {
    return QStringLiteral("PaymentAmount(decimal: %1, formatted: \"%2\", validity: %3, isValid: %4)")
        .arg(decimal.toString(), formatted, QM::Architecture::description(validity),
             isValid ? QStringLiteral("true") : QStringLiteral("false"));
}

} // namespace QM::Architecture
