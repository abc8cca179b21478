#pragma once

#include <QString>

#include "Architecture/PaymentAmount/PaymentAmount.h"
#include "Core/Decimal.h"
#include "Screens/Namespace.h"

namespace QM::Screens {

// What the amount entry has been typed: dollar and cent digits, built up one key at a
// time, with the text it shows and which part of that text is still a placeholder.
struct AmountState {
    enum class UpdateReason { insertion, deletion, overInsertion };

    Decimal decimal{0};
    QString formatted = QStringLiteral("$0");
    // The leading characters of `formatted` drawn in the primary colour; the rest are grey.
    int primaryLength = 0;
    PaymentValidity validity = PaymentValidity::lessThanOne;
    bool isOverInserted = false;
    QString dollars;
    QString cents;
    bool isInDecimal = false;
    int maxDollarLength = 7;
    Decimal maxAmount = Decimal::literal("9999999.99");

    // One key: a digit or "."; anything else is the caller's to refuse.
    void insert(QChar character);
    void deleteBackward();

    PaymentAmount amount() const;

    friend bool operator==(const AmountState&, const AmountState&) = default;

private:
    void recompute(UpdateReason reason);
    void updateDecimal();
    void updateAttributed();
    void updateValidity(UpdateReason reason);
};

} // namespace QM::Screens
