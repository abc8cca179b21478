/*
 * Reads and writes the backend's date texts, and carries an unreadable date through a
 * DecodingError by a message prefix. decode tries a fixed wire form on raw UTF-8 first. It then
 * tries ISO 8601 with a fraction and a zone, then seven fraction digits with no zone. The last two
 * share dateAndTime for the first 19 characters and fraction for the digits after the point. Every
 * date returned is in UTC.
 */
#include "API/Pipeline/JsonDates.h"

#include <QTimeZone>

#include "API/Namespace.h"
#include "Core/Log.h"

namespace QM::API {

namespace {

const QString& dateMarker() {
    static const QString marker = QStringLiteral("date decodeFailed: ");
    return marker;
}

// Reads count ASCII digits at pos; hand-written because dates are read for
// every transaction of a list.
bool digits(QStringView text, qsizetype pos, int count, int& out) {
    // The bound is checked before any character is read, so the loop never indexes past the end of
    // the view.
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
    // The size test comes first in the chain, so the separator positions 4 to 16 exist before they
    // are indexed.
    if (text.size() < 19 || !digits(text, 0, 4, year) || text[4] != u'-' || !digits(text, 5, 2, month) ||
        text[7] != u'-' || !digits(text, 8, 2, day) || text[10] != u'T' || !digits(text, 11, 2, hour) ||
        text[13] != u':' || !digits(text, 14, 2, minute) || text[16] != u':' || !digits(text, 17, 2, second))
        return std::nullopt;
    const QDate date(year, month, day);
    const QTime time(hour, minute, second);
    // Out-of-range parts such as month 13, day 30 of February or hour 24 make the date or time
    // invalid, and the text is refused.
    if (!date.isValid() || !time.isValid()) return std::nullopt;
    return QDateTime(date, time, QTimeZone::utc());
}

// The fraction after the point at pos: its digits and the milliseconds they give.
qsizetype fraction(QStringView text, qsizetype pos, int& milliseconds) {
    qsizetype end = pos;
    while (end < text.size() && text[end] >= u'0' && text[end] <= u'9') ++end;
    milliseconds = 0;
    // Only the first three digits count, and a short fraction is padded with zeros: ".5" gives 500
    // and ".1234567" gives 123. The full digit count is returned so callers can bound it and find
    // what follows.
    for (qsizetype i = pos; i < pos + 3; ++i)
        milliseconds = milliseconds * 10 + (i < end ? text[i].unicode() - u'0' : 0);
    return end - pos;
}

// Days since 1970-01-01 of a proleptic Gregorian date.
qint64 daysFromCivil(int year, int month, int day) {
    // January and February count as months of the previous year, so a leap day falls at the end of
    // the year. Tracing 1970-01-01: the year becomes 1969, era 4, yearOfEra 369, dayOfYear 306,
    // dayOfEra 135080, and 4*146097 + 135080 - 719468 = 0.
    year -= month <= 2;
    const int era = (year >= 0 ? year : year - 399) / 400;
    const int yearOfEra = year - era * 400;
    const int dayOfYear = (153 * (month > 2 ? month - 3 : month + 9) + 2) / 5 + day - 1;
    const int dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
    return qint64(era) * 146097 + dayOfEra - 719468;
}

// "yyyy-MM-ddTHH:mm:ss.fffZ", what the backend writes for every date of a list.
std::optional<QDateTime> wireForm(std::string_view text) {
    constexpr std::string_view shape = "0000-00-00T00:00:00.000Z";
    if (text.size() != shape.size()) return std::nullopt;
    for (size_t i = 0; i < shape.size(); ++i) {
        const bool digit = text[i] >= '0' && text[i] <= '9';
        // A '0' in shape stands for any digit, and every other character must match exactly; this
        // also ensures number() below reads only digits.
        if (shape[i] == '0' ? !digit : text[i] != shape[i]) return std::nullopt;
    }
    const auto number = [&](size_t at, size_t count) {
        int value = 0;
        for (size_t i = at; i < at + count; ++i) value = value * 10 + (text[i] - '0');
        return value;
    };
    const int year = number(0, 4), month = number(5, 2), day = number(8, 2);
    const int hour = number(11, 2), minute = number(14, 2), second = number(17, 2), millisecond = number(20, 3);
    // QDate::isValid rejects dates such as day 31 of a 30-day month. No QTime is built, so the
    // time limits are checked here, and a second of 60 is refused.
    if (!QDate::isValid(year, month, day) || hour > 23 || minute > 59 || second > 59) return std::nullopt;
    const qint64 seconds = daysFromCivil(year, month, day) * 86400 + hour * 3600 + minute * 60 + second;
    // Built straight from epoch milliseconds, skipping the QDate and QTime construction of the
    // slower path.
    return QDateTime::fromMSecsSinceEpoch(seconds * 1000 + millisecond, Qt::UTC);
}

} // namespace

DateDecodingError DateDecodingError::reading(QStringView text) { return DateDecodingError{Log::outside(text)}; }

DecodingError DateDecodingError::asDecodingError(const QString& path) const {
    // The marker prefix is how from() later recognises this error, and from() takes back
    // everything after it.
    return DecodingError{path, dateMarker() + text};
}

std::optional<DateDecodingError> DateDecodingError::from(const DecodingError& error) {
    // A message without the marker is some other decoding error and gives absent.
    if (!error.message.startsWith(dateMarker())) return std::nullopt;
    return DateDecodingError{error.message.mid(dateMarker().size())};
}

namespace JsonDates {

// Converted to UTC and always written with three fraction digits and "Z", the exact form wireForm
// reads quickly.
QString encode(const QDateTime& date) { return date.toUTC().toString(QStringLiteral("yyyy-MM-dd'T'HH:mm:ss.zzz'Z'")); }

std::optional<QDateTime> parseISO8601(const QString& text) {
    const QStringView view(text);
    auto date = dateAndTime(view);
    // A point at index 19 with something after it is required; this form does not accept a date
    // without a fraction.
    if (!date || view.size() < 21 || view[19] != u'.') return std::nullopt;
    int milliseconds = 0;
    const qsizetype count = fraction(view, 20, milliseconds);
    // One to nine fraction digits are accepted, and the zone starts right after them.
    if (count < 1 || count > 9) return std::nullopt;
    const QStringView zone = view.mid(20 + count);
    int offset = 0;
    if (zone != u"Z") {
        int hours, minutes;
        // Besides "Z", only "+HH:MM" or "-HH:MM" is read. For example, "+05:30" gives an offset of
        // 19800 seconds, so a wall time of 10:00 becomes 04:30 UTC.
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
    // Exactly 27 characters: 19 for the date and time, the point and seven digits, with nothing
    // after. So no zone is allowed, and the time is read as UTC.
    if (!date || view.size() != 27 || view[19] != u'.' || fraction(view, 20, milliseconds) != 7) return std::nullopt;
    return date->addMSecs(milliseconds);
}

std::optional<QDateTime> decode(const QString& text) {
    if (auto date = parseISO8601(text)) return date;
    return parseFallback(text);
}

std::optional<QDateTime> decode(std::string_view text) {
    // Any text not in the wire form is converted from UTF-8 and goes through the QString path, so
    // both other forms are still accepted.
    if (auto date = wireForm(text)) return date;
    return decode(QString::fromUtf8(text.data(), qsizetype(text.size())));
}

} // namespace JsonDates
} // namespace QM::API
