/*
 * Splits the backend's payment list into runs of consecutive payments that share a local day.
 * sections() then titles each run with its first payment's date in the locale's long form.
 */
#include "Screens/Transactions/TransactionSections.h"

#include "Screens/Namespace.h"
#include "Screens/Transactions/DateText.h"

namespace QM::Screens::TransactionSections {

QList<QList<Transaction>> groupByDay(const QList<Transaction>& transactions, const QTimeZone& zone) {
    QList<QList<Transaction>> runs;
    QDate runDay;
    for (const auto& transaction : transactions) {
        const QDate day = transaction.createdOn.toTimeZone(zone).date();
        // The isEmpty test starts the first run even though runDay begins as a null date.
        if (runs.isEmpty() || day != runDay) {
            runs.emplaceBack();
            runDay = day;
        }
        runs.last().append(transaction);
    }
    return runs;
}

QList<TransactionSection> sections(const QList<Transaction>& transactions, const QLocale& locale,
                                   const QTimeZone& zone) {
    QList<TransactionSection> out;
    for (auto& run : groupByDay(transactions, zone)) {
        // Each run holds at least one payment, since a run is only created just before an append.
        const QDate day = run.first().createdOn.toTimeZone(zone).date();
        // The run is moved into the section, so its payments are not copied a second time.
        out.append({Screens::DateText::longDate(day, locale), std::move(run)});
    }
    return out;
}

} // namespace QM::Screens::TransactionSections
