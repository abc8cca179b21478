/*
 * Turns the chosen tip into a currency amount on a base and into text, with one branch per variant
 * case.
 */
#include "Architecture/PaymentAmount/TipAmount.h"

#include "Architecture/Namespace.h"
#include "Core/Overloaded.h"

namespace QM::Architecture {

// A percentage is the base times the fraction, rounded up to cents. For example, 0.15 on 10.01 is
// 1.5015, which gives 1.51. A custom tip is rounded the same way, and no tip is 0.
Decimal TipAmount::tipOn(const Decimal& base) const {
    return std::visit(overloaded{
                          [&](const Percentage& p) { return (base * p.fraction).rounded(2, Decimal::Rounding::up); },
                          [](const CustomTip& c) { return c.amount.decimal.rounded(2, Decimal::Rounding::up); },
                          [](const None&) { return Decimal(0); },
                      },
                      value_);
}

QString TipAmount::description() const {
    return std::visit(
        overloaded{
            [](const Percentage& p) { return QStringLiteral("percentage(%1)").arg(p.fraction.toString()); },
            [](const CustomTip& c) { return QStringLiteral("customTip(%1)").arg(c.amount.description()); },
            [](const None&) { return QStringLiteral("none"); },
        },
        value_);
}

} // namespace QM::Architecture
