#pragma once

#include <optional>
#include <utility>

#include <QDateTime>
#include <QJsonValue>
#include <QUrl>
#include <QUuid>

#include "Core/Decimal.h"
#include "Core/Json.h"

// Strict readers for the backend models on top of Json::Reader: numbers must be
// JSON numbers, uuids and URLs must parse, dates follow the backend's two forms.
namespace QM::ModelReading {

// The member under key when present and not null; a missing required one fails the reader.
std::optional<QJsonValue> member(Json::Reader& reader, const QString& key, bool required);

std::optional<Decimal> decimal(Json::Reader& reader, const QString& key, bool required = true);
std::optional<qint64> integer(Json::Reader& reader, const QString& key, bool required = true);
std::optional<double> number(Json::Reader& reader, const QString& key, bool required = true);
std::optional<QUuid> uuid(Json::Reader& reader, const QString& key, bool required = true);
std::optional<QUrl> url(Json::Reader& reader, const QString& key, bool required = true);
// An unreadable date fails with DateDecodingError (see JsonDates.h).
std::optional<QDateTime> date(Json::Reader& reader, const QString& key, bool required = true);

// A text that must be one of the listed raw values, compared exactly.
template <class E, std::size_t N>
std::optional<E> rawValue(Json::Reader& reader, const QString& key, const std::pair<const char*, E> (&cases)[N],
                          bool required = true) {
    const auto value = member(reader, key, required);
    if (!value) return std::nullopt;
    if (!value->isString()) {
        reader.fail(key, QStringLiteral("expected a string"));
        return std::nullopt;
    }
    const QString text = value->toString();
    for (const auto& [raw, e] : cases)
        if (text == QLatin1String(raw)) return e;
    reader.fail(key, QStringLiteral("cannot initialize from invalid value \"%1\"").arg(text));
    return std::nullopt;
}

QString canonicalUuid(const QUuid& uuid);
std::optional<QUuid> parseUuid(const QString& text);
std::optional<QUrl> parseUrl(const QString& text);

// Text forms shared by the models' descriptions.
QString quoted(const QString& text);
QString optionalText(const std::optional<QString>& text);

} // namespace QM::ModelReading
