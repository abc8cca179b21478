#pragma once

#include <optional>
#include <utility>

#include <QDateTime>
#include <QUrl>
#include <QUuid>

#include "API/Namespace.h"
#include "Core/Json.h"
#include "Core/Log.h"

// Readers for the backend models' own value forms on top of Json::Reader:
// uuids and URLs must parse, dates follow the backend's two forms.
namespace QM::API::ModelReading {

std::optional<QUuid> uuid(Json::Reader& reader, std::string_view key, bool required = true);
std::optional<QUrl> url(Json::Reader& reader, std::string_view key, bool required = true);
// An unreadable date fails with DateDecodingError (see JsonDates.h).
std::optional<QDateTime> date(Json::Reader& reader, std::string_view key, bool required = true);

// A text that must be one of the listed raw values, compared exactly.
template <class E, std::size_t N>
std::optional<E> rawValue(Json::Reader& reader, std::string_view key, const std::pair<const char*, E> (&cases)[N],
                          bool required = true) {
    const auto value = reader.member(key, required);
    if (!value) return std::nullopt;
    if (!value->isString()) {
        reader.fail(key, QStringLiteral("expected a string"));
        return std::nullopt;
    }
    const std::string_view text = value->text();
    for (const auto& [raw, e] : cases)
        if (text == raw) return e;
    reader.fail(key, QStringLiteral("cannot initialize from invalid value %1").arg(Log::outside(value->toString())));
    return std::nullopt;
}

QString canonicalUuid(const QUuid& uuid);
std::optional<QUrl> parseUrl(const QString& text);

// Text forms shared by the models' descriptions.
QString quoted(const QString& text);
QString optionalText(const std::optional<QString>& text);

} // namespace QM::API::ModelReading
