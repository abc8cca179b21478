/*
 * Builds the labelled rows of a payment's properties. A price breakdown comes first, and only when
 * a tip or sales tax is present. Then come the card, the local date it was paid, and the last
 * receipt's recipient if any receipt was sent.
 */
#include "Screens/Transactions/TransactionSummaryViewStore.h"

#include "Screens/Namespace.h"
#include "Screens/Transactions/DateText.h"

namespace QM::Screens {

QList<TransactionSummaryViewStore::PropertyRow> TransactionSummaryViewStore::properties(const Transaction& t,
                                                                                        const QLocale& locale) {
    QList<PropertyRow> rows;
    // Example: an amount of 10.83 with a tip of 1.00 and tax of 0.83 gives Subtotal 9.00, then Tip
    // and Sales Tax, then a bold Total taken from the stored formatted amount. With neither a tip
    // nor tax, none of these four rows appear.
    if (t.tipAmount || t.salesTaxAmount) {
        Decimal subtotal = t.amount;
        if (t.tipAmount) subtotal -= *t.tipAmount;
        if (t.salesTaxAmount) subtotal -= *t.salesTaxAmount;
        rows.append({QStringLiteral("Subtotal"), {}, subtotal.currencyString()});
        if (t.tipAmount) rows.append({QStringLiteral("Tip"), {}, t.tipAmount->currencyString()});
        if (t.salesTaxAmount) rows.append({QStringLiteral("Sales Tax"), {}, t.salesTaxAmount->currencyString()});
        rows.append({QStringLiteral("Total"), {}, t.formattedAmount, true});
    }
    rows.append({QStringLiteral("Card"), QStringLiteral("creditcard"), t.card.description()});
    rows.append({QStringLiteral("Paid on"), QStringLiteral("calendar"),
                 DateText::longDate(t.createdOn.toLocalTime().date(), locale)});
    if (!t.receiptsSent.isEmpty()) {
        // Only the most recent receipt is shown. SMS recipients go through phone formatting; any
        // other type shows the recipient exactly as stored.
        const auto& last = t.receiptsSent.last();
        // A stored number the phone library cannot format is shown as stored.
        const QString shown = last.receiptType == ReceiptRecipientV2::ReceiptType::sms
                                  ? last.formattedPhoneNumber().value_or(last.recipient)
                                  : last.recipient;
        rows.append({QStringLiteral("Receipt sent"), QStringLiteral("scroll"), shown});
    }
    return rows;
}

} // namespace QM::Screens
