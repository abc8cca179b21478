#include "Screens/Transactions/DateText.h"

#include <QRegularExpression>

#include "Screens/Namespace.h"

namespace QM::Screens::DateText {

QString abbreviated(const QDate& date, const QLocale& locale) {
    const bool monthFirst = locale.dateFormat(QLocale::ShortFormat).contains(QLatin1String("M/d"));
    return locale.toString(date, monthFirst ? QStringLiteral("MMM d, yyyy") : QStringLiteral("d MMM yyyy"));
}

QString longDate(const QDate& date, const QLocale& locale) {
    // The weekday goes with the comma that ties it to the date, whichever side it stands on.
    static const QRegularExpression weekday(QStringLiteral("[,\\x{060C}]?\\s*dddd[,\\x{060C}]?\\s*"));
    QString format = locale.dateFormat(QLocale::LongFormat);
    format.replace(weekday, QStringLiteral(" "));
    return locale.toString(date, format.trimmed());
}

QString shortTime(const QTime& time, const QLocale& locale) {
    // The seconds go with the separator before them, whichever it is.
    static const QRegularExpression seconds(QStringLiteral("[^\\w\\s]?s+"));
    QString format = locale.timeFormat(QLocale::ShortFormat);
    format.remove(seconds);
    return locale.toString(time, format.trimmed());
}

} // namespace QM::Screens::DateText
