#pragma once

#include <QDate>
#include <QLocale>
#include <QString>
#include <QTime>

#include "Screens/Namespace.h"

namespace QM::Screens::DateText {

// A date with its month abbreviated ("Jun 5, 2024" in American English): QLocale has no
// such form of its own, so the month-first locales get it month first and the others day first.
QString abbreviated(const QDate& date, const QLocale& locale = QLocale());

// The locale's long date without its weekday ("June 5, 2024" in American English).
QString longDate(const QDate& date, const QLocale& locale = QLocale());

// The locale's short time of day, to the minute ("10:55 AM", "10:55"): the C locale's short
// form carries the seconds, which a list of payments has no use for.
QString shortTime(const QTime& time, const QLocale& locale = QLocale());

} // namespace QM::Screens::DateText
