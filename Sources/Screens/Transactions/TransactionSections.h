#pragma once

#include <QList>
#include <QLocale>
#include <QString>
#include <QTimeZone>

#include "API/Models/Transaction.h"
#include "Screens/Namespace.h"

namespace QM::Screens {

// One day's run of payments in the list, titled with that day.
struct TransactionSection {
    QString title;
    QList<Transaction> transactions;
    friend bool operator==(const TransactionSection&, const TransactionSection&) = default;
};

namespace TransactionSections {

// Runs of consecutive payments made on the same day in the merchant's time zone, in the
// order the backend sent them: the list is never re-sorted, so one day sent apart makes
// two runs with the same title.
QList<QList<Transaction>> groupByDay(const QList<Transaction>& transactions,
                                     const QTimeZone& zone = QTimeZone::systemTimeZone());

// The runs as sections titled with their first payment's day in the locale's long date form.
QList<TransactionSection> sections(const QList<Transaction>& transactions, const QLocale& locale = QLocale(),
                                   const QTimeZone& zone = QTimeZone::systemTimeZone());

} // namespace TransactionSections

} // namespace QM::Screens
