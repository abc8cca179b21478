/*
 * Reads decimal text into a boost cpp_dec_float number and writes it back in plain notation.
 * fromString, fromJsonNumber, literal and fromJson all go through parseNumber. parseNumber checks
 * the grammar, strips leading and trailing zeros, and rejects a value whose significant digits or
 * plain written width exceed the backend's digits10. It then builds the value from integer chunks
 * and scales it by a power of ten. toString turns the backend's scientific text back into plain
 * digits, and rounded shifts the target digit to units, rounds to an integer and shifts back.
 */
#include "Core/Decimal.h"

#include <cstdint>
#include <algorithm>
#include <limits>

#include "Core/CurrencyFormat.h"
#include "Core/JsonDecimalMarker.h"
#include "Core/Log.h"
#include "Core/Namespace.h"

namespace QM::Core {

namespace {

using Backend = Decimal::Backend;

// Significant digits a Decimal keeps exactly.
constexpr size_t maximumDigits = std::numeric_limits<Backend>::digits10;
// The backend multiplies and divides quickly only by factors below its limb
// base (10^8); larger ones take a full long division.
constexpr std::uint32_t chunkFactor = 10'000'000;
// The number of decimal digits in chunkFactor, which is 10^7.
constexpr int chunkDigits = 7;

bool isDigit(char c) { return c >= '0' && c <= '9'; }

const Backend& half() {
    // One half, used by the plain and bankers rounding modes.
    static const Backend value = Backend(1) / 2;
    return value;
}

// Callers pass at most chunkDigits, so the result fits in 32 bits.
std::uint32_t pow10(int exponent) {
    std::uint32_t result = 1;
    for (int i = 0; i < exponent; ++i) result *= 10;
    return result;
}

// value × 10^exponent, exactly: whole chunks first, then the rest.
void scaleBy10(Backend& value, int exponent) {
    for (; exponent >= chunkDigits; exponent -= chunkDigits) value *= chunkFactor;
    for (; exponent <= -chunkDigits; exponent += chunkDigits) value /= chunkFactor;
    if (exponent > 0) value *= pow10(exponent);
    if (exponent < 0) value /= pow10(-exponent);
}

// Reads sign, digits, fraction and exponent; `json` holds to RFC 8259's grammar,
// otherwise a leading "+" and a bare point (".5", "5.") are taken too.
std::optional<Decimal> parseNumber(std::string_view text, bool json) {
    size_t i = 0;
    bool negative = false;
    // In JSON mode a "+" is not taken, so "+1" fails later because its whole part is empty.
    if (i < text.size() && (text[i] == '-' || (!json && text[i] == '+'))) negative = text[i++] == '-';
    const size_t wholeStart = i;
    while (i < text.size() && isDigit(text[i])) ++i;
    const std::string_view whole = text.substr(wholeStart, i - wholeStart);
    std::string_view fraction;
    bool point = false;
    if (i < text.size() && text[i] == '.') {
        point = true;
        const size_t start = ++i;
        while (i < text.size() && isDigit(text[i])) ++i;
        fraction = text.substr(start, i - start);
    }
    // JSON needs a whole part, allows no leading zero as in "01", and needs digits after a point.
    if (json && (whole.empty() || (whole.size() > 1 && whole[0] == '0') || (point && fraction.empty())))
        return std::nullopt;
    // Even outside JSON, a lone "." or "-" is no number.
    if (whole.empty() && fraction.empty()) return std::nullopt;
    int exponent = 0;
    if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
        ++i;
        bool negativeExponent = false;
        if (i < text.size() && (text[i] == '+' || text[i] == '-')) negativeExponent = text[i++] == '-';
        const size_t start = i;
        while (i < text.size() && isDigit(text[i])) ++i;
        // The exponent must have digits and at most four of them, which keeps it within ±9999 with
        // no int overflow.
        if (i == start || i - start > 4) return std::nullopt;
        for (size_t k = start; k < i; ++k) exponent = exponent * 10 + (text[k] - '0');
        if (negativeExponent) exponent = -exponent;
    }
    // Any characters left over, such as "12abc", reject the whole text.
    if (i != text.size()) return std::nullopt;

    // The significant digits, whole part then fraction, without leading or trailing zeros.
    auto digitAt = [&](size_t k) { return k < whole.size() ? whole[k] : fraction[k - whole.size()]; };
    size_t first = 0;
    size_t last = whole.size() + fraction.size();
    while (first < last && digitAt(first) == '0') ++first;
    // All-zero digits, as in "-0.00e5", give plain zero; the sign is dropped.
    if (first == last) return Decimal(0);
    while (digitAt(last - 1) == '0') --last;
    if (last - first > maximumDigits) return std::nullopt;
    // The value is digits[first, last) × 10^power.
    const int power = exponent - int(fraction.size()) + int(whole.size() + fraction.size() - last);
    // Written out plainly, as toString writes it, the value keeps within the digits held:
    // a number far above or below that is no amount, and its text would not read back.
    const int wholeDigits = std::max(0, power + int(last - first));
    const int fractionDigits = std::max(0, -power);
    // Worked example, "12.50e1": digits "125" (the trailing zero is dropped), power = 1 − 2 + 1 =
    // 0, so 125, with three whole digits and no fraction digits to check.
    if (size_t(wholeDigits + fractionDigits) > maximumDigits) return std::nullopt;

    std::uint64_t head = 0;
    size_t k = first;
    // Up to 18 digits are gathered in a uint64, since 10^18 − 1 cannot overflow it, before any
    // backend arithmetic.
    for (; k < last && k < first + 18; ++k) head = head * 10 + std::uint64_t(digitAt(k) - '0');
    Backend value(static_cast<unsigned long long>(head));
    // The remaining digits go in seven at a time: multiply by 10^count, then add the chunk.
    while (k < last) {
        std::uint32_t chunk = 0;
        int count = 0;
        for (; k < last && count < chunkDigits; ++k, ++count) chunk = chunk * 10 + std::uint32_t(digitAt(k) - '0');
        value *= pow10(count);
        value += chunk;
    }
    scaleBy10(value, power);
    const Decimal magnitude = Decimal::fromBackend(std::move(value));
    return negative ? -magnitude : magnitude;
}

} // namespace

std::optional<Decimal> Decimal::fromString(QStringView text) {
    const QStringView trimmed = text.trimmed();
    // Longer texts cannot be exact at our precision and only cost time.
    if (trimmed.isEmpty() || trimmed.size() > 60) return std::nullopt;
    char latin[60];
    for (qsizetype i = 0; i < trimmed.size(); ++i) {
        const char16_t c = trimmed[i].unicode();
        // Non-ASCII text is rejected, so each character maps to exactly one byte.
        if (c > 0x7f) return std::nullopt;
        latin[i] = char(c);
    }
    return parseNumber(std::string_view(latin, size_t(trimmed.size())), false);
}

std::optional<Decimal> Decimal::fromJsonNumber(std::string_view text) { return parseNumber(text, true); }

Decimal Decimal::literal(const char* text) {
    auto value = fromString(QString::fromLatin1(text));
    if (!value) Log::fatal(QStringLiteral("Invalid decimal literal: ") + QString::fromLatin1(text));
    return *value;
}

std::optional<Decimal> Decimal::fromJson(const QJsonValue& value) {
    if (value.isDouble()) {
        // The double is written as its shortest round-trip text and parsed as text, so 0.1 reads
        // as exactly 0.1.
        return fromString(QString::number(value.toDouble(), 'g', QLocale::FloatingPointShortest));
    }
    if (value.isString()) return fromString(value.toString());
    // A marked value made by toJson carries its exact text.
    if (const auto text = JsonDecimalMarker::textOf(value)) return fromString(*text);
    return std::nullopt;
}

QJsonValue Decimal::toJson() const { return JsonDecimalMarker::mark(toString()); }

QString Decimal::toString() const {
    if (value_.is_zero()) return QStringLiteral("0");
    // Scientific form with every digit the backend holds, then laid out plainly.
    const std::string sci = value_.str(std::numeric_limits<Backend>::digits10, std::ios_base::scientific);
    // Without an 'e' the exponent is taken as 0.
    const auto ePos = sci.find('e');
    std::string mantissa = sci.substr(0, ePos);
    const int exponent = ePos == std::string::npos ? 0 : std::stoi(sci.substr(ePos + 1));
    const bool negative = !mantissa.empty() && mantissa[0] == '-';
    if (negative) mantissa.erase(0, 1);
    std::string digits;
    for (char c : mantissa)
        if (c != '.') digits.push_back(c);
    while (digits.size() > 1 && digits.back() == '0') digits.pop_back();
    const int pointAt = exponent + 1; // digits before the decimal point
    std::string out;
    if (pointAt <= 0) {
        out = "0." + std::string(static_cast<size_t>(-pointAt), '0') + digits;
    } else if (static_cast<size_t>(pointAt) >= digits.size()) {
        out = digits + std::string(static_cast<size_t>(pointAt) - digits.size(), '0');
    } else {
        out = digits.substr(0, static_cast<size_t>(pointAt)) + "." + digits.substr(static_cast<size_t>(pointAt));
    }
    return QString::fromStdString((negative ? "-" : "") + out);
}

QString Decimal::toString(int minFractionDigits) const {
    QString text = toString();
    const qsizetype point = text.indexOf(QLatin1Char('.'));
    const qsizetype have = point < 0 ? 0 : text.size() - point - 1;
    if (have >= minFractionDigits) return text;
    // "100" with 2 becomes "100.00"; "12.5" becomes "12.50".
    if (point < 0 && minFractionDigits > 0) text += QLatin1Char('.');
    return text + QString(minFractionDigits - have, QLatin1Char('0'));
}

QString Decimal::currencyString() const { return CurrencyFormat::text(*this); }

Decimal Decimal::rounded(int scale, Rounding mode) const {
    Backend factor = 1;
    scaleBy10(factor, scale);
    // Multiplying by 10^scale puts the last kept digit in the units place, so rounding to an
    // integer rounds at that digit.
    const Backend scaled = value_ * factor;
    Backend result;
    switch (mode) {
    case Rounding::up: result = boost::multiprecision::ceil(scaled); break;
    case Rounding::down: result = boost::multiprecision::floor(scaled); break;
    case Rounding::plain: {
        // Half away from zero.
        const Backend magnitude = boost::multiprecision::floor(boost::multiprecision::abs(scaled) + half());
        // −2.5 gives a magnitude of floor(3.0) = 3, then −3.
        result = scaled < 0 ? Backend(-magnitude) : magnitude;
        break;
    }
    // An exact half goes to the even neighbour. 12.5 has floor 12, which is even, so the result is
    // 12; 13.5 becomes 14; −12.5 has floor −13, which is odd, so the result is −12.
    case Rounding::bankers: {
        const Backend floorValue = boost::multiprecision::floor(scaled);
        const Backend fraction = scaled - floorValue;
        if (fraction > half()) {
            result = floorValue + 1;
        } else if (fraction < half()) {
            result = floorValue;
        } else {
            const Backend halfOfFloor = floorValue / 2;
            const bool even = boost::multiprecision::floor(halfOfFloor) == halfOfFloor;
            result = even ? floorValue : Backend(floorValue + 1);
        }
        break;
    }
    }
    // Dividing by the same factor restores the scale: 0.125 at scale 2 gives 12 / 100 = 0.12.
    return Decimal(Backend(result / factor));
}

Decimal operator/(const Decimal& a, const Decimal& b) {
    if (b.value_.is_zero()) return Decimal();
    return Decimal(Decimal::Backend(a.value_ / b.value_));
}

} // namespace QM::Core
