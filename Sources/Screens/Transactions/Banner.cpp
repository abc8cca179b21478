/*
 * Builds a banner from a payment and turns it into one line of text. A canceled or refunded
 * payment with a request date gets a dated line, and a custom banner shows its own text.
 */
#include "Screens/Transactions/Banner.h"

#include "Core/Overloaded.h"
#include "Screens/Namespace.h"
#include "Screens/Transactions/DateText.h"

namespace QM::Screens {

std::optional<Banner> Banner::make(const Transaction& transaction) {
    // Without the date of the associated request there is no banner, whatever the status.
    if (!transaction.associatedTransactionRequestDate) return std::nullopt;
    const QDateTime& date = *transaction.associatedTransactionRequestDate;
    if (transaction.status == Transaction::Status::canceled) return Banner{Canceled{date}};
    if (transaction.status == Transaction::Status::refunded) return Banner{Refunded{date}};
    return std::nullopt;
}

QString Banner::text(const QLocale& locale) const {
    const auto abbreviated = [&](const QDateTime& date) {
        // The local calendar day is shown, so it can differ from the day in UTC.
        return Screens::DateText::abbreviated(date.toLocalTime().date(), locale);
    };
    return std::visit(
        overloaded{
            [&](const Canceled& c) { return QStringLiteral("This payment was canceled on ") + abbreviated(c.date); },
            [&](const Refunded& r) { return QStringLiteral("This payment was refunded on ") + abbreviated(r.date); },
            [](const Custom& c) { return c.text; },
        },
        style);
}

} // namespace QM::Screens
