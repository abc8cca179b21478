#include "API/Pipeline/JsonDates.h"

#include <QTimeZone>

namespace QM {

namespace {

const QString& dateMarker() {
    static const QString marker = QStringLiteral("date decodeFailed: ");
    return marker;
}

// Reads count ASCII digits at pos; hand-written because dates are read for
// every transaction of a list.
bool digits(QStringView text, qsizetype pos, int count, int& out) {
    if (pos + count > text.size()) return false;
    out = 0;
    for (int i = 0; i < count; ++i) {
        const char16_t c = text[pos + i].unicode();
        if (c < u'0' || c > u'9') return false;
        out = out * 10 + (c - u'0');
    }
    return true;
}

// "yyyy-MM-ddTHH:mm:ss" at the start of text, as UTC.
std::optional<QDateTime> dateAndTime(QStringView text) {
    int year, month, day, hour, minute, second;
    if (text.size() < 19 || !digits(text, 0, 4, year) || text[4] != u'-' || !digits(text, 5, 2, month) ||
        text[7] != u'-' || !digits(text, 8, 2, day) || text[10] != u'T' || !digits(text, 11, 2, hour) ||
        text[13] != u':' || !digits(text, 14, 2, minute) || text[16] != u':' || !digits(text, 17, 2, second))
        return std::nullopt;
    const QDate date(year, month, day);
    const QTime time(hour, minute, second);
    if (!date.isValid() || !time.isValid()) return std::nullopt;
    return QDateTime(date, time, QTimeZone::utc());
}

// The fraction after the point at pos: its digits and the milliseconds they give.
qsizetype fraction(QStringView text, qsizetype pos, int& milliseconds) {
    qsizetype end = pos;
    while (end < text.size() && text[end] >= u'0' && text[end] <= u'9') ++end;
    milliseconds = 0;
    for (qsizetype i = pos; i < pos + 3; ++i) milliseconds = milliseconds * 10 + (i < end ? text[i].unicode() - u'0' : 0);
    return end - pos;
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
    const QStringView view(text);
    auto date = dateAndTime(view);
    if (!date || view.size() < 21 || view[19] != u'.') return std::nullopt;
    int milliseconds = 0;
    const qsizetype count = fraction(view, 20, milliseconds);
    if (count < 1 || count > 9) return std::nullopt;
    const QStringView zone = view.mid(20 + count);
    int offset = 0;
    if (zone != u"Z") {
        int hours, minutes;
        if (zone.size() != 6 || (zone[0] != u'+' && zone[0] != u'-') || !digits(zone, 1, 2, hours) || zone[3] != u':' ||
            !digits(zone, 4, 2, minutes) || hours > 23 || minutes > 59)
            return std::nullopt;
        offset = (zone[0] == u'-' ? -1 : 1) * (hours * 3600 + minutes * 60);
    }
    // The wall time was read as UTC; move it back by the zone's offset.
    return date->addSecs(-offset).addMSecs(milliseconds);
}

std::optional<QDateTime> parseFallback(const QString& text) {
    const QStringView view(text);
    auto date = dateAndTime(view);
    int milliseconds = 0;
    if (!date || view.size() != 27 || view[19] != u'.' || fraction(view, 20, milliseconds) != 7) return std::nullopt;
    return date->addMSecs(milliseconds);
}

std::optional<QDateTime> decode(const QString& text) {
    if (auto date = parseISO8601(text)) return date;
    return parseFallback(text);
}

} // namespace JsonDates
} // namespace QM
