#include "API/Pipeline/JsonDates.h"

#include <QRegularExpression>
#include <QTimeZone>

namespace QM {

namespace {

const QString& dateMarker() {
    static const QString marker = QStringLiteral("date decodeFailed: ");
    return marker;
}

std::optional<QDateTime> dateAndTime(const QString& text) {
    QDateTime date = QDateTime::fromString(text, QStringLiteral("yyyy-MM-dd'T'HH:mm:ss"));
    if (!date.isValid()) return std::nullopt;
    date.setTimeZone(QTimeZone::utc());
    return date;
}

} // namespace

DecodingError DateDecodingError::asDecodingError(const QString& path) const {
    return DecodingError{path, dateMarker() + text};
}

std::optional<DateDecodingError> DateDecodingError::from(const DecodingError& error) {
    if (!error.message.startsWith(dateMarker())) return std::nullopt;
    return DateDecodingError{error.message.mid(dateMarker().size())};
}

namespace JsonDates {

QString encode(const QDateTime& date) {
    return date.toUTC().toString(QStringLiteral("yyyy-MM-dd'T'HH:mm:ss.zzz'Z'"));
}

std::optional<QDateTime> parseISO8601(const QString& text) {
    static const QRegularExpression pattern(
        QStringLiteral(R"(^(\d{4}-\d{2}-\d{2}T\d{2}:\d{2}:\d{2})\.(\d{1,9})(Z|[+-]\d{2}:\d{2})$)"));
    const auto match = pattern.match(text);
    if (!match.hasMatch()) return std::nullopt;
    auto date = dateAndTime(match.captured(1));
    if (!date) return std::nullopt;
    const QString zone = match.captured(3);
    if (zone != QLatin1String("Z")) {
        const int sign = zone.startsWith(QLatin1Char('-')) ? -1 : 1;
        const int hours = zone.mid(1, 2).toInt();
        const int minutes = zone.mid(4, 2).toInt();
        if (hours > 23 || minutes > 59) return std::nullopt;
        // The wall time was read as UTC; move it back by the zone's offset.
        date = date->addSecs(-sign * (hours * 3600 + minutes * 60));
    }
    return date->addMSecs(QString(match.captured(2) + QStringLiteral("00")).left(3).toInt());
}

std::optional<QDateTime> parseFallback(const QString& text) {
    static const QRegularExpression pattern(
        QStringLiteral(R"(^(\d{4}-\d{2}-\d{2}T\d{2}:\d{2}:\d{2})\.(\d{7})$)"));
    const auto match = pattern.match(text);
    if (!match.hasMatch()) return std::nullopt;
    auto date = dateAndTime(match.captured(1));
    if (!date) return std::nullopt;
    return date->addMSecs(match.captured(2).left(3).toInt());
}

std::optional<QDateTime> decode(const QString& text) {
    if (auto date = parseISO8601(text)) return date;
    return parseFallback(text);
}

} // namespace JsonDates
} // namespace QM
