#pragma once

#include <QString>

#include "Architecture/Namespace.h"
#include "Core/Decimal.h"

namespace QM::Architecture {

enum class PaymentValidity { valid, lessThanOne, missingCents, tooMuch };

QString description(PaymentValidity validity);

// An amount typed on the charge screens, with what the entry control says of it.
struct PaymentAmount {
    Decimal decimal{0};
    QString formatted = QStringLiteral("$0");
    PaymentValidity validity = PaymentValidity::lessThanOne;
    bool isValid = false;

    // The value before anything is typed; writing it clears the entry.
    static PaymentAmount empty() { return {}; }
    // A complete amount as the entry control would report it.
    static PaymentAmount of(const Decimal& value);

    QString description() const;

    friend bool operator==(const PaymentAmount&, const PaymentAmount&) = default;
};

} // namespace QM::Architecture
