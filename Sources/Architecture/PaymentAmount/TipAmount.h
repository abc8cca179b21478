#pragma once

#include <variant>

#include <QString>

#include "Architecture/Namespace.h"
#include "Architecture/PaymentAmount/PaymentAmount.h"
#include "Core/Decimal.h"

namespace QM::Architecture {

// The tip chosen on the tips screen.
class TipAmount {
public:
    struct Percentage {
        Decimal fraction; // 0.15 is 15 %
        friend bool operator==(const Percentage&, const Percentage&) = default;
    };
    struct CustomTip {
        PaymentAmount amount;
        friend bool operator==(const CustomTip&, const CustomTip&) = default;
    };
    struct None {
        friend bool operator==(const None&, const None&) = default;
    };

    static TipAmount percentage(Decimal fraction) { return TipAmount(Percentage{std::move(fraction)}); }
    static TipAmount customTip(PaymentAmount amount) { return TipAmount(CustomTip{std::move(amount)}); }
    static TipAmount none() { return TipAmount(None{}); }

    const std::variant<Percentage, CustomTip, None>& value() const { return value_; }
    // The tip in currency on a base amount; a percentage is rounded up to whole cents.
    Decimal tipOn(const Decimal& base) const;
    QString description() const;

    friend bool operator==(const TipAmount&, const TipAmount&) = default;

private:
    explicit TipAmount(std::variant<Percentage, CustomTip, None> value) : value_(std::move(value)) {}
    std::variant<Percentage, CustomTip, None> value_;
};

} // namespace QM::Architecture
