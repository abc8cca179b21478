#include "Core/Decimal.h"

#include <QRegularExpression>

#include "Core/JsonDecimalMarker.h"

namespace QM {

namespace {

using Backend = Decimal::Backend;

const QRegularExpression& numberPattern() {
    static const QRegularExpression pattern(QStringLiteral(R"(^[+-]?(\d+(\.\d*)?|\.\d+)([eE][+-]?\d{1,4})?$)"));
    return pattern;
}

Backend pow10(int exponent) {
    Backend result = 1;
    for (int i = 0; i < exponent; ++i) result *= 10;
    return result;
}

} // namespace

std::optional<Decimal> Decimal::fromString(QStringView text) {
    const QString trimmed = text.trimmed().toString();
    // Longer texts cannot be exact at our precision and only cost time.
    if (trimmed.isEmpty() || trimmed.size() > 60) return std::nullopt;
    if (!numberPattern().match(trimmed).hasMatch()) return std::nullopt;
    try {
        return Decimal(Backend(trimmed.toStdString()));
    } catch (...) {
        return std::nullopt;
    }
}

Decimal Decimal::literal(const char* text) {
    auto value = fromString(QString::fromLatin1(text));
    if (!value) qFatal("Invalid decimal literal: %s", text);
    return *value;
}

std::optional<Decimal> Decimal::fromJson(const QJsonValue& value) {
    if (value.isDouble()) {
        return fromString(QString::number(value.toDouble(), 'g', QLocale::FloatingPointShortest));
    }
    if (value.isString()) {
        const QString text = value.toString();
        if (text.startsWith(JsonDecimalMarker::prefix())) return fromString(text.mid(JsonDecimalMarker::prefix().size()));
        return fromString(text);
    }
    return std::nullopt;
}

QJsonValue Decimal::toJson() const { return QJsonValue(JsonDecimalMarker::prefix() + toString()); }

QString Decimal::toString() const {
    if (value_.is_zero()) return QStringLiteral("0");
    // Scientific form with every digit the backend holds, then laid out plainly.
    const std::string sci = value_.str(std::numeric_limits<Backend>::digits10, std::ios_base::scientific);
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
    if (point < 0 && minFractionDigits > 0) text += QLatin1Char('.');
    return text + QString(minFractionDigits - have, QLatin1Char('0'));
}

QString Decimal::currencyString() const {
    const Decimal cents = rounded(2, Rounding::bankers);
    QString plain = (cents.isNegative() ? -cents : cents).toString(2);
    const qsizetype point = plain.indexOf(QLatin1Char('.'));
    QString whole = plain.left(point);
    const QString fraction = plain.mid(point);
    for (qsizetype i = whole.size() - 3; i > 0; i -= 3) whole.insert(i, QLatin1Char(','));
    return (cents.isNegative() ? QStringLiteral("-$") : QStringLiteral("$")) + whole + fraction;
}

Decimal Decimal::rounded(int scale, Rounding mode) const {
    const Backend factor = pow10(scale);
    const Backend scaled = value_ * factor;
    Backend result;
    switch (mode) {
    case Rounding::up:
        result = boost::multiprecision::ceil(scaled);
        break;
    case Rounding::down:
        result = boost::multiprecision::floor(scaled);
        break;
    case Rounding::plain: {
        // Half away from zero.
        const Backend magnitude = boost::multiprecision::floor(boost::multiprecision::abs(scaled) + Backend("0.5"));
        result = scaled < 0 ? Backend(-magnitude) : magnitude;
        break;
    }
    case Rounding::bankers: {
        const Backend floorValue = boost::multiprecision::floor(scaled);
        const Backend fraction = scaled - floorValue;
        const Backend half("0.5");
        if (fraction > half) {
            result = floorValue + 1;
        } else if (fraction < half) {
            result = floorValue;
        } else {
            const Backend halfOfFloor = floorValue / 2;
            const bool even = boost::multiprecision::floor(halfOfFloor) == halfOfFloor;
            result = even ? floorValue : Backend(floorValue + 1);
        }
        break;
    }
    }
    return Decimal(Backend(result / factor));
}

Decimal operator/(const Decimal& a, const Decimal& b) {
    if (b.value_.is_zero()) return Decimal();
    return Decimal(Decimal::Backend(a.value_ / b.value_));
}

} // namespace QM
