#include "API/Models/ModelReading.h"

#include <cmath>


#include "API/Pipeline/JsonDates.h"

namespace QM::ModelReading {

std::optional<QJsonValue> member(Json::Reader& reader, const QString& key, bool required) {
    if (!reader.ok()) return std::nullopt;
    const QJsonValue value = reader.value(key);
    if (value.isUndefined() || value.isNull()) {
        if (required) reader.fail(key, QStringLiteral("required value is missing"));
        return std::nullopt;
    }
    return value;
}

std::optional<Decimal> decimal(Json::Reader& reader, const QString& key, bool required) {
    const auto value = member(reader, key, required);
    if (!value) return std::nullopt;
    auto result = value->isDouble() ? Decimal::fromJson(*value) : std::nullopt;
    if (!result) reader.fail(key, QStringLiteral("expected a number"));
    return result;
}

std::optional<qint64> integer(Json::Reader& reader, const QString& key, bool required) {
    const auto value = member(reader, key, required);
    if (!value) return std::nullopt;
    const double d = value->isDouble() ? value->toDouble() : NAN;
    // Bounds first: converting an out-of-range double is undefined.
    if (!std::isfinite(d) || d < -9.2e18 || d > 9.2e18 || d != std::trunc(d)) {
        reader.fail(key, QStringLiteral("expected an integer"));
        return std::nullopt;
    }
    return static_cast<qint64>(d);
}

std::optional<double> number(Json::Reader& reader, const QString& key, bool required) {
    const auto value = member(reader, key, required);
    if (!value) return std::nullopt;
    if (!value->isDouble()) {
        reader.fail(key, QStringLiteral("expected a number"));
        return std::nullopt;
    }
    return value->toDouble();
}

std::optional<QUuid> uuid(Json::Reader& reader, const QString& key, bool required) {
    const auto value = member(reader, key, required);
    if (!value) return std::nullopt;
    if (!value->isString()) {
        reader.fail(key, QStringLiteral("expected a string"));
        return std::nullopt;
    }
    auto result = parseUuid(value->toString());
    if (!result) reader.fail(key, QStringLiteral("attempted to decode UUID from invalid UUID string"));
    return result;
}

std::optional<QUrl> url(Json::Reader& reader, const QString& key, bool required) {
    const auto value = member(reader, key, required);
    if (!value) return std::nullopt;
    if (!value->isString()) {
        reader.fail(key, QStringLiteral("expected a string"));
        return std::nullopt;
    }
    auto result = parseUrl(value->toString());
    if (!result) reader.fail(key, QStringLiteral("invalid URL string"));
    return result;
}

std::optional<QDateTime> date(Json::Reader& reader, const QString& key, bool required) {
    const auto value = member(reader, key, required);
    if (!value) return std::nullopt;
    if (!value->isString()) {
        reader.fail(key, QStringLiteral("expected a string"));
        return std::nullopt;
    }
    auto result = JsonDates::decode(value->toString());
    if (!result) {
        const DecodingError error = DateDecodingError{value->toString()}.asDecodingError(QString());
        reader.fail(key, error.message);
    }
    return result;
}

QString canonicalUuid(const QUuid& uuid) { return uuid.toString(QUuid::WithoutBraces).toUpper(); }

std::optional<QUuid> parseUuid(const QString& text) {
    // 8-4-4-4-12 hexadecimal digits, either case, nothing around them.
    if (text.size() != 36) return std::nullopt;
    for (qsizetype i = 0; i < 36; ++i) {
        const char16_t c = text[i].unicode();
        const bool hyphen = i == 8 || i == 13 || i == 18 || i == 23;
        const bool hex = (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F');
        if (hyphen ? c != u'-' : !hex) return std::nullopt;
    }
    return QUuid::fromString(text);
}

std::optional<QUrl> parseUrl(const QString& text) {
    if (text.isEmpty()) return std::nullopt;
    QUrl url(text, QUrl::StrictMode);
    if (!url.isValid()) return std::nullopt;
    return url;
}

QString quoted(const QString& text) { return QLatin1Char('"') + text + QLatin1Char('"'); }

QString optionalText(const std::optional<QString>& text) { return text ? quoted(*text) : QStringLiteral("nil"); }

} // namespace QM::ModelReading
