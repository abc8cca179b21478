#pragma once

#include <optional>
#include <string_view>

#include <QJsonValue>
#include <QString>
#include <QStringView>

#include <boost/multiprecision/cpp_dec_float.hpp>

#include "Core/Namespace.h"

namespace QM::Core {

// Exact base-10 money and rates. Never goes through binary floating point:
// numbers are read from their own text, digit by digit.
class Decimal {
public:
    using Backend = boost::multiprecision::number<boost::multiprecision::cpp_dec_float<50>>;

    enum class Rounding { plain, up, down, bankers };

    Decimal() = default;
    Decimal(int value) : value_(value) {}       // NOLINT: money literals read naturally
    Decimal(long long value) : value_(value) {} // NOLINT

    // Plain or exponent text, with optional sign and surrounding spaces ("12.5", " -1e3", ".5").
    static std::optional<Decimal> fromString(QStringView text);
    // A JSON number's text (RFC 8259 grammar), exactly; nothing when it has more
    // significant digits than a Decimal holds or an exponent beyond four digits.
    static std::optional<Decimal> fromJsonNumber(std::string_view text);
    // Parses a text that is known to be valid; a bad literal is a programming error.
    static Decimal literal(const char* text);
    // A QJsonValue made by toJson, or a number or numeric text of one built in code.
    static std::optional<Decimal> fromJson(const QJsonValue& value);

    // A JSON value that Json::serialize writes as this exact number.
    QJsonValue toJson() const;
    // Plain text, no exponent, no trailing fraction zeros ("12.5", "-0.06", "100").
    QString toString() const;
    // Plain text with at least `minFractionDigits` fraction digits ("12.50").
    QString toString(int minFractionDigits) const;
    // The plain text of an optional amount, "nil" when absent (descriptions and logs).
    static QString describe(const std::optional<Decimal>& value) {
        return value ? value->toString() : QStringLiteral("nil");
    }
    // The kit's money text (CurrencyFormat): "$12.50", "-$1,234.00".
    QString currencyString() const;

    Decimal rounded(int scale, Rounding mode) const;
    bool isZero() const { return value_.is_zero(); }
    bool isNegative() const { return value_ < 0; }
    int sign() const { return value_.sign(); }
    double toDouble() const { return value_.convert_to<double>(); }
    long long toInteger() const { return value_.convert_to<long long>(); }

    Decimal operator-() const { return Decimal(Backend(-value_)); }
    friend Decimal operator+(const Decimal& a, const Decimal& b) { return Decimal(Backend(a.value_ + b.value_)); }
    friend Decimal operator-(const Decimal& a, const Decimal& b) { return Decimal(Backend(a.value_ - b.value_)); }
    friend Decimal operator*(const Decimal& a, const Decimal& b) { return Decimal(Backend(a.value_ * b.value_)); }
    // Division by zero gives zero rather than an infinity that no amount can hold.
    friend Decimal operator/(const Decimal& a, const Decimal& b);
    Decimal& operator+=(const Decimal& b) {
        value_ += b.value_;
        return *this;
    }
    Decimal& operator-=(const Decimal& b) {
        value_ -= b.value_;
        return *this;
    }

    friend bool operator==(const Decimal& a, const Decimal& b) { return a.value_ == b.value_; }
    friend auto operator<=>(const Decimal& a, const Decimal& b) {
        if (a.value_ < b.value_) return std::strong_ordering::less;
        if (a.value_ > b.value_) return std::strong_ordering::greater;
        return std::strong_ordering::equal;
    }

    const Backend& backend() const { return value_; }
    static Decimal fromBackend(Backend value) { return Decimal(std::move(value)); }

private:
    explicit Decimal(Backend value) : value_(std::move(value)) {}
    Backend value_{0};
};

} // namespace QM::Core
