#include "Screens/Transactions/DateText.h"

namespace QM::Screens::DateText {

QString abbreviated(const QDate& date, const QLocale& locale) {
    const bool monthFirst = locale.dateFormat(QLocale::ShortFormat).contains(QLatin1String("M/d"));
    return locale.toString(date, monthFirst ? QStringLiteral("MMM d, yyyy") : QStringLiteral("d MMM yyyy"));
}

} // namespace QM::Screens::DateText
