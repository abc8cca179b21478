/*
 * Tests the payment summary's rows, its cancel and refund conditions, its banner and the receipt
 * input's appearance. The helper payment builds a fixed Visa payment, and rowTexts flattens the
 * store's rows into plain strings, so each slot compares string lists. Each slot builds its own
 * payment and state, so the slots are independent.
 */
#include <QTest>

#include "Screens/Transactions/Banner.h"
#include "Screens/Transactions/ReceiptInputViewStore.h"

using namespace QM;
using namespace QM::Screens;
using namespace QM::Screens;
using Place = TransactionSummaryViewStore::Configuration;

namespace {

// Only the tip, the tax and the amount vary; formattedAmount stays "$12.60" whatever amount is
// given.
Transaction payment(std::optional<Decimal> tip, std::optional<Decimal> tax,
                    Decimal amount = Decimal::literal("12.60")) {
    Transaction t;
    t.createdOn = QDateTime(QDate(2024, 6, 5), QTime(12, 0)); // noon here: 5 June in every time zone
    t.formattedAmount = QStringLiteral("$12.60");
    t.amount = amount;
    t.tipAmount = tip;
    t.salesTaxAmount = tax;
    t.card.logo = QStringLiteral("Visa");
    t.card.lastFour = QStringLiteral("4242");
    return t;
}

// A fixed US English locale keeps dates and currency the same on any machine, and the " (bold)"
// suffix makes a row's bold flag part of what is compared.
QStringList rowTexts(const Transaction& t) {
    QStringList out;
    for (const auto& row : TransactionSummaryViewStore::properties(t, QLocale(QLocale::English, QLocale::UnitedStates)))
        out << row.title + QStringLiteral(": ") + row.value + (row.bold ? QStringLiteral(" (bold)") : QString());
    return out;
}

} // namespace

// What the payment's summary, its banner and its receipt input show.
class TransactionSummaryTest : public QObject {
    Q_OBJECT

private slots:
    void priceBreakdown() {
        const auto tipAndTax = payment(Decimal::literal("2.00"), Decimal::literal("0.60"));
        // Only the price rows at the front are compared, since the card and date rows follow them.
        // Subtotal is the amount less tip and tax: 12.60 − 2.00 − 0.60 = 10.00.
        QCOMPARE(rowTexts(tipAndTax).mid(0, 4),
                 (QStringList{"Subtotal: $10.00", "Tip: $2.00", "Sales Tax: $0.60", "Total: $12.60 (bold)"}));
        // With no tip the Tip row is left out: 10.83 − 0.83 = 10.00. Total still reads "$12.60",
        // so it comes from formattedAmount, not from amount.
        const auto taxOnly = payment(std::nullopt, Decimal::literal("0.83"), Decimal::literal("10.83"));
        QCOMPARE(rowTexts(taxOnly).mid(0, 3),
                 (QStringList{"Subtotal: $10.00", "Sales Tax: $0.83", "Total: $12.60 (bold)"}));
        // Without tip or tax the rows start with the card.
        QCOMPARE(rowTexts(payment(std::nullopt, std::nullopt)),
                 (QStringList{"Card: Visa *4242", "Paid on: June 5, 2024"}));
    }

    void lastReceiptSent() {
        auto t = payment(std::nullopt, std::nullopt);
        t.receiptsSent = {{QStringLiteral("first@example.com"), ReceiptRecipientV2::ReceiptType::email, std::nullopt},
                          {QStringLiteral("not a number"), ReceiptRecipientV2::ReceiptType::sms, std::nullopt}};
        // With two recipients the row shows the last one, and its value appears as given even when
        // it is not a phone number.
        QCOMPARE(rowTexts(t).last(), QStringLiteral("Receipt sent: not a number"));
    }

    // Cancelling is offered for a cancelable payment on the details screen but not on the success
    // screen. A refunded payment counts as refunded only on details.
    void conditionsByStatusAndPlace() {
        auto t = payment(std::nullopt, std::nullopt);
        t.status = Transaction::Status::cancelable;
        QVERIFY(TransactionSummaryViewStore::canCancel(Place::details, t));
        QVERIFY(!TransactionSummaryViewStore::canCancel(Place::success, t));
        t.status = Transaction::Status::refundable;
        QVERIFY(TransactionSummaryViewStore::canRefund(Place::details, t) &&
                !TransactionSummaryViewStore::canCancel(Place::details, t));
        t.status = Transaction::Status::refunded;
        QVERIFY(TransactionSummaryViewStore::isCanceledOrRefunded(Place::details, t));
        QVERIFY(!TransactionSummaryViewStore::isCanceledOrRefunded(Place::success, t));
    }

    void banner() {
        auto t = payment(std::nullopt, std::nullopt);
        t.status = Transaction::Status::refunded;
        // A refunded payment with no request date gets no banner.
        QCOMPARE(Banner::make(t), std::nullopt);
        // The banner dates from associatedTransactionRequestDate (7 June), not from createdOn, and
        // uses the short month.
        t.associatedTransactionRequestDate = QDateTime(QDate(2024, 6, 7), QTime(12, 0));
        QCOMPARE(Banner::make(t)->text(QLocale(QLocale::English, QLocale::UnitedStates)),
                 QStringLiteral("This payment was refunded on Jun 7, 2024"));
        t.status = Transaction::Status::canceled;
        QVERIFY(Banner::make(t)
                    ->text(QLocale(QLocale::English, QLocale::UnitedStates))
                    .startsWith("This payment was canceled on Jun 7"));
        // These statuses give no banner, even though a request date is set.
        for (auto status : {Transaction::Status::cancelable, Transaction::Status::refundable,
                            Transaction::Status::final, Transaction::Status::declined, Transaction::Status::unknown}) {
            t.status = status;
            QCOMPARE(Banner::make(t), std::nullopt);
        }
    }

    void receiptInputByState() {
        using Visible = Receipt::InputVisibility::VisibleState;
        Receipt::State state;
        // The lambda captures state by reference, so each call sees the latest edits; it defaults
        // to the details screen without validation.
        auto view = [&](Place c = Place::details, bool validation = false) {
            return ReceiptInputViewStore::appearance(state, c, validation);
        };
        QCOMPARE(view().sendTitle, QStringLiteral("Send a Receipt"));
        QVERIFY(!view().sendEnabled);
        QCOMPARE(view(Place::details, true).validationMessage,
                 QStringLiteral("Enter a valid email address or phone number"));
        state.input = EmailOrPhoneInput::typed(QStringLiteral("payer@example.com"), QStringLiteral("US"));
        // The title names the kind of contact typed: an email address here.
        QCOMPARE(view().sendTitle, QStringLiteral("Send an E-mail Receipt"));
        QVERIFY(view().sendEnabled && view().validationMessage.isEmpty());
        state.input = EmailOrPhoneInput::typed(QStringLiteral("415 555 2671"), QStringLiteral("US"));
        // A phone number switches the send symbol to a text bubble.
        QCOMPARE(view().sendSymbol, QStringLiteral("text.bubble.fill"));
        state.hasSentTransactionReceipt = true;
        // Once a receipt has been sent, the title offers another.
        QCOMPARE(view().sendTitle, QStringLiteral("Send Another Receipt"));
        // No second send while one runs or has failed; after a success (the contact cleared)
        // the send button stays enabled. The field and Skip take input only when idle.
        for (auto s : {Visible::loading, Visible::success, Visible::failure}) {
            state.inputVisibility = Receipt::InputVisibility::visible(s);
            const auto v = view(Place::success);
            QCOMPARE(v.sendEnabled, s == Visible::success);
            QVERIFY(!v.fieldEnabled && !v.skipEnabled && v.showsSkip);
            QCOMPARE(v.isFailure, s == Visible::failure);
        }
        // The loop left the state at failure, so the title reports it.
        QCOMPARE(view().sendTitle, QStringLiteral("Failed to Send Receipt"));
        state.inputVisibility = Receipt::InputVisibility::visible(Visible::loading);
        QCOMPARE(view().sendTitle, QStringLiteral("Sending\u2026"));
        // While loading, Skip is hidden on the details screen, though the loop showed it on the
        // success screen.
        QVERIFY(!view().showsSkip);
        state.inputVisibility = Receipt::InputVisibility::hiddenInput();
        // hiddenInput hides the whole input.
        QVERIFY(view().hidden);
    }
};

// No widgets are built here, so a GUI-less application is enough.
QTEST_GUILESS_MAIN(TransactionSummaryTest)
#include "TransactionSummaryTest.moc"
