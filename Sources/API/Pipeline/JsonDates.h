#pragma once

#include <optional>
#include <string_view>

#include <QDateTime>
#include <QString>

#include "API/Namespace.h"
#include "Core/Json.h"

namespace QM::API {

// A date text that neither date form reads. Kept apart from decoding errors:
// the pipeline reports it as APIError::unknown.
struct DateDecodingError {
    // The date text as a line may quote it: quoted, cut short and escaped.
    QString text;

    // The error for a date text as read.
    static DateDecodingError reading(QStringView text);
    QString description() const { return QStringLiteral("decodeFailed(%1)").arg(text); }
    friend bool operator==(const DateDecodingError&, const DateDecodingError&) = default;

    // The decoding error a model reader records for an unreadable date.
    DecodingError asDecodingError(const QString& path) const;
    // Recovers the date error from a decoding error made by asDecodingError.
    static std::optional<DateDecodingError> from(const DecodingError& error);
};

// The backend's date forms: written as ISO 8601 in UTC with three fraction
// digits; read in that form (fraction required) or as seven fraction digits
// without a zone, taken as UTC.
namespace JsonDates {

QString encode(const QDateTime& date);
std::optional<QDateTime> parseISO8601(const QString& text);
std::optional<QDateTime> parseFallback(const QString& text);
// ISO 8601 first, then the fallback form.
std::optional<QDateTime> decode(const QString& text);
// The same from a body's UTF-8, with a quick path for the form the backend writes.
std::optional<QDateTime> decode(std::string_view text);

} // namespace JsonDates
} // namespace QM::API
