#include <QAccessible>
#include <QComboBox>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QScrollArea>
#include <QtTest>

#include <Quillmark/Notifications.h>

#include "Screens/Charge/PostsaleScreen.h"
#include "Screens/Common/ButtonActivity.h"
#include "Screens/Common/LoadableAlertButton.h"
#include "Screens/TapToPay/ScreenFactory.h"
#include "Screens/Transactions/BannerView.h"
#include "Screens/Transactions/EmailOrPhoneTextField.h"
#include "Screens/Transactions/ReceiptInputScreen.h"
#include "Screens/Transactions/SymbolBar.h"
#include "Screens/Transactions/TransactionDetailsScreen.h"
#include "Screens/Transactions/TransactionListModel.h"
#include "Screens/Transactions/TransactionSummaryScreen.h"
#include "Screens/Transactions/TransactionsScreen.h"
#include "Harness/ScreenWidth.h"
#include "TransactionsFixture.h"
#include "UI/ButtonStyle.h"
#include "UI/ErrorText.h"
#include "UI/SystemColors.h"

using namespace QM;
using namespace QM::Screens;
using namespace QM::Screens;
using namespace QM::Test;
using Place = TransactionSummaryViewStore::Configuration;
using PaymentStatus = Transaction::Status;
using Visible = Receipt::InputVisibility::VisibleState;
namespace A = TapToPay::Actions;

namespace {

// The screens' events go to the kit's wrapper, whose notifications the tests read.
TapToPay::Environment sharedAnalyticsEnvironment() {
    TapToPay::Environment environment;
    environment.analytics = AnalyticsService::liveShared();
    return environment;
}

QStringList rowTitles(QWidget* summary) {
    QStringList out;
    for (auto* row : summary->findChildren<QWidget*>("propertyRow"))
        if (row->isVisibleTo(summary)) out << row->property("title").toString();
    return out;
}

QPushButton* button(QWidget* root, const char* name) {
    for (auto* b : root->findChildren<QPushButton*>(QString::fromLatin1(name)))
        if (b->isVisible()) return b;
    return nullptr;
}

using TransactionsLoadable = Loadable<QList<Transaction>, APIError>;

// A flow store that records what the payments list sends and keeps the list it is given.
struct ListFlow {
    QList<TapToPay::Action> actions;
    std::shared_ptr<TapToPayStore> store;

    explicit ListFlow(TransactionsLoadable initial) {
        TapToPay::State state;
        state.transactionsState = std::move(initial);
        store =
            TapToPayStore::make(std::move(state),
                                Reducer<TapToPay::State, TapToPay::Action, TapToPay::Environment>(
                                    [this](TapToPay::State& s, const TapToPay::Action& action, TapToPay::Environment&) {
                                        actions << action;
                                        if (std::holds_alternative<A::FetchTransactions>(action))
                                            s.transactionsState.startLoading();
                                        return std::optional<Effect<TapToPay::Action>>();
                                    }),
                                sharedAnalyticsEnvironment());
    }
    void answer(Result<QList<Transaction>, APIError> result) {
        store->objectWillChange().send();
        store->stateSubject().mutableValue().transactionsState.finish(result);
        store->stateSubject().publish();
    }
    template <class Case>
    int count() const {
        return int(std::count_if(actions.begin(), actions.end(),
                                 [](const auto& a) { return std::holds_alternative<Case>(a); }));
    }
};

TransactionsLoadable loadedList(QList<Transaction> list) {
    return TransactionsLoadable::loaded(Loaded<QList<Transaction>, APIError>::loaded(std::move(list)));
}

} // namespace

// What the payment screens show in each of their states, and what they send.
class TransactionScreensTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); }

    // On the postsale sheet the card folds its properties away until "See details"; the
    // receipt input below it offers "Skip", which brings "Done".
    void successCardFoldsAndSkips() {
        auto t = payment();
        t.tipAmount = Decimal::literal("2.00");
        t.salesTaxAmount = Decimal::literal("0.60");
        RecordingDetails details(TransactionDetails::State(TransactionDetails::Source::postsale, t));
        TransactionSummaryScreen summary(details.store, Place::success, QStringLiteral("US"));
        showAsPhone(&summary);
        QCOMPARE(shownText(&summary, "receivedHeadline"), QStringLiteral("$12.60 Received"));
        QCOMPARE(shownText(&summary, "cardText"), QStringLiteral("Visa *4242"));
        QCOMPARE(shownText(&summary, "summaryDate"), QStringLiteral("Jun 5, 2024"));
        QVERIFY(rowTitles(&summary).isEmpty());
        QCOMPARE(button(&summary, "seeDetailsButton")->property("chevron").toString(), QStringLiteral("chevron.up"));
        QVERIFY(!summary.findChild<BannerView*>()->isVisibleTo(&summary));
        QVERIFY(!summary.updateButton());
        saveShot(&summary, "transactions-success-folded");
        auto* card = summary.findChild<QWidget*>("successCard");
        const int foldedHeight = card->height();

        QTest::mouseClick(button(&summary, "seeDetailsButton"), Qt::LeftButton);
        QCOMPARE(rowTitles(&summary), (QStringList{"Subtotal", "Tip", "Sales Tax", "Total", "Card", "Paid on"}));
        QCOMPARE(button(&summary, "seeDetailsButton")->property("chevron").toString(), QStringLiteral("chevron.down"));
        QVERIFY(details.actions.isEmpty()); // folding is the view's own
        saveShot(&summary, "transactions-success-unfolded");
        QTest::mouseClick(button(&summary, "seeDetailsButton"), Qt::LeftButton);
        QVERIFY(rowTitles(&summary).isEmpty());
        // Folded again, the card is as tall as it was.
        QApplication::processEvents();
        QCOMPARE(card->height(), foldedHeight);

        Tracked skipped(Notifications::tappedSkipReceipt());
        QVERIFY(!button(&summary, "receiptDoneButton"));
        QTest::mouseClick(button(&summary, "skipReceiptButton"), Qt::LeftButton);
        QCOMPARE(skipped.count, 1);
        QCOMPARE(details.receiptActions(), (QList<Receipt::Action>{Receipt::Actions::HideReceiptInput{}}));
        QVERIFY(!button(&summary, "sendReceiptButton"));
        // "Done" in place of the input leaves the card as it was, not stretched into the room left.
        QApplication::processEvents();
        QCOMPARE(card->height(), foldedHeight);
        saveShot(&summary, "transactions-success-done");
        QTest::mouseClick(button(&summary, "receiptDoneButton"), Qt::LeftButton);
        QCOMPARE(details.count<TransactionDetails::Actions::Done>(), 1);
    }

    // The details screen: the amount headline only without a tip, a receipt input without
    // "Skip" only when a receipt can be asked for, and cancel, refund or nothing by status.
    void detailsByStatus_data() {
        QTest::addColumn<int>("status");
        QTest::addColumn<bool>("tip");
        QTest::addColumn<bool>("receipt");
        QTest::addColumn<QString>("offer");
        QTest::addColumn<QStringList>("rows");
        QTest::newRow("cancelable") << int(PaymentStatus::cancelable) << false << true << "cancelPaymentButton"
                                    << QStringList{"Card", "Paid on"};
        QTest::newRow("refundable with tip") << int(PaymentStatus::refundable) << true << true << "refundPaymentButton"
                                             << QStringList{"Subtotal", "Tip", "Total", "Card", "Paid on"};
        QTest::newRow("final without receipt")
            << int(PaymentStatus::final) << false << false << "" << QStringList{"Card", "Paid on"};
        QTest::newRow("declined") << int(PaymentStatus::declined) << false << true << ""
                                  << QStringList{"Card", "Paid on"};
    }
    void detailsByStatus() {
        QFETCH(int, status);
        QFETCH(bool, tip);
        QFETCH(bool, receipt);
        QFETCH(QString, offer);
        QFETCH(QStringList, rows);
        auto t = payment(PaymentStatus(status), receipt);
        if (tip) t.tipAmount = Decimal::literal("2.00");
        RecordingDetails details(TransactionDetails::State(TransactionDetails::Source::transactionDetails, t));
        TransactionDetailsScreen screen(TransactionSummaryViewStore::scope(details.store), QStringLiteral("US"));
        showAsPhone(&screen);
        QCOMPARE(shownText(&screen, "amountText"), tip ? QString() : QStringLiteral("$12.60"));
        QCOMPARE(rowTitles(screen.summary()), rows);
        QCOMPARE(bool(button(&screen, "sendReceiptButton")), receipt);
        QVERIFY(!button(&screen, "skipReceiptButton"));
        QCOMPARE(screen.summary()->updateButton() ? screen.summary()->updateButton()->objectName() : QString(), offer);
        saveShot(&screen, QStringLiteral("transactions-details-") +
                              QString::fromLatin1(QTest::currentDataTag()).replace(' ', '-'));
    }

    // What the backend says of a payment shows as written, markup or not, and however long it
    // is the screen keeps to the narrowest window: its amount, the card's brand and last four
    // and the receipt's recipient, on the postsale card, in Payment Details and in the list. A
    // one-line text cut short is still read out whole; in the list the badge and the time show
    // as they do beside an ordinary payment.
    void outsideMarkupShowsAsWritten_data() {
        QTest::addColumn<QString>("place");
        QTest::addColumn<QString>("markup");
        for (const char* place : {"postsale", "details", "list"})
            for (const auto& markup : outsideMarkups())
                QTest::newRow(qPrintable(QStringLiteral("%1, %2").arg(place, markup.name)))
                    << QString::fromLatin1(place) << markup.value;
    }
    void outsideMarkupShowsAsWritten() {
        QFETCH(QString, place);
        QFETCH(QString, markup);
        const QString picture = QStringLiteral("transactions-markup-") +
                                QString::fromLatin1(QTest::currentDataTag()).replace(", ", "-").replace(' ', '-');
        auto t = payment(place == "list" ? PaymentStatus::refunded : PaymentStatus::final);
        t.formattedAmount = markup;
        t.card.logo = markup;
        t.card.lastFour = markup;
        ReceiptRecipientV2 sent;
        sent.recipient = markup;
        t.receiptsSent = {sent};
        if (place == "list") {
            ListFlow flow(loadedList({t}));
            TransactionsScreen screen(TransactionsViewStore::scope(flow.store));
            showAtNarrowestWidth(&screen);
            const QStringList faults = settledWidthFaults(&screen);
            const QImage shot = saveShot(&screen, picture);
            QVERIFY2(faults.isEmpty(), qPrintable(faults.join("; ")));
            ListFlow ordinaryFlow(loadedList({payment(PaymentStatus::refunded)}));
            TransactionsScreen ordinary(TransactionsViewStore::scope(ordinaryFlow.store));
            showAtNarrowestWidth(&ordinary);
            const QImage ordinaryShot = ordinary.grab().toImage();
            const QRect row = screen.list()
                                  ->visualRect(screen.model()->index(1))
                                  .translated(screen.list()->viewport()->mapTo(&screen, QPoint(0, 0)));
            QCOMPARE(row, ordinary.list()
                              ->visualRect(ordinary.model()->index(1))
                              .translated(ordinary.list()->viewport()->mapTo(&ordinary, QPoint(0, 0))));
            // In each half of the row, from the first mark right of its middle (the badge, the
            // time) to its end.
            for (const auto& [top, bottom] :
                 {std::pair{row.top(), row.center().y()}, std::pair{row.center().y(), row.bottom()}}) {
                int first = row.right();
                for (int x = row.center().x() + 1; x <= row.right() && first == row.right(); ++x)
                    for (int y = top; y < bottom && first == row.right(); ++y)
                        if (ordinaryShot.pixelColor(x, y) != ordinaryShot.pixelColor(row.center().x(), y)) first = x;
                QVERIFY(first < row.right() - 12);
                std::optional<QPoint> runsInto;
                for (int x = first - 2; x <= row.right() && !runsInto; ++x)
                    for (int y = top; y < bottom && !runsInto; ++y)
                        if (shot.pixelColor(x, y) != ordinaryShot.pixelColor(x, y)) runsInto = QPoint(x, y);
                const QPoint at = runsInto.value_or(QPoint());
                QVERIFY2(!runsInto, qPrintable(QStringLiteral("the text runs into (%1, %2)").arg(at.x()).arg(at.y())));
            }
            return;
        }
        // Each screen as the flow shows it: the postsale sheet's card and Payment Details scroll.
        const bool details = place == "details";
        TapToPay::State state;
        state.selectedTransaction = TransactionDetails::State(TransactionDetails::Source::transactionDetails, t);
        state.postsaleState = Postsale::State{TransactionDetails::State(TransactionDetails::Source::postsale, t)};
        auto store = TapToPayStore::make(
            state, Reducer<TapToPay::State, TapToPay::Action, TapToPay::Environment>([](auto&, const auto&, auto&) {
                return std::optional<Effect<TapToPay::Action>>();
            }),
            sharedAnalyticsEnvironment());
        using Kind = Navigation::Configuration::Kind;
        std::unique_ptr<QWidget> screen(makeScreen(details ? Navigation::Configuration::of(Kind::transactionDetails)
                                                           : Navigation::Configuration::postsale(true),
                                                   store, Configuration()));
        showAtNarrowestWidth(screen.get());
        if (!details) QTest::mouseClick(button(screen.get(), "seeDetailsButton"), Qt::LeftButton);
        // The symbol keys over the keyboard are the kit's own row: the keyboard goes.
        if (QWidget* focused = QApplication::focusWidget()) focused->clearFocus();
        const QStringList faults = settledWidthFaults(screen.get());
        saveShot(screen.get(), picture);
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join("; ")));
        QVERIFY2(cutLines(screen.get()).isEmpty(), qPrintable(cutLines(screen.get()).join("; ")));
        const QString card = markup + QStringLiteral(" *") + markup;
        QList<std::pair<QLabel*, QString>> written;
        if (details) {
            written << std::pair(screen->findChild<QLabel*>("amountText"), markup);
        } else {
            written << std::pair(screen->findChild<QLabel*>("receivedHeadline"), markup + QStringLiteral(" Received"))
                    << std::pair(screen->findChild<QLabel*>("cardText"), card);
        }
        for (auto* row : screen->findChildren<QWidget*>("propertyRow")) {
            const QString title = row->property("title").toString();
            if (title == "Card" || title == "Receipt sent")
                written << std::pair(row->findChild<QLabel*>("propertyValue"), title == "Card" ? card : markup);
        }
        QCOMPARE(written.size(), details ? 3 : 4);
        for (const auto& [label, text] : written) {
            const QString fault = markupFault(label, text);
            QVERIFY2(fault.isEmpty(),
                     qPrintable((label ? label->objectName() : QString()) + QStringLiteral(": ") + fault));
            QCOMPARE(QAccessible::queryAccessibleInterface(label)->text(QAccessible::Name), text);
        }
    }

    // A cancel in flight says so on its button, which takes no second tap.
    void cancelShowsItsCourse() {
        RecordingDetails details(TransactionDetails::State(TransactionDetails::Source::transactionDetails,
                                                           payment(PaymentStatus::cancelable)));
        TransactionDetailsScreen screen(TransactionSummaryViewStore::scope(details.store), QStringLiteral("US"));
        showAsPhone(&screen);
        auto* cancel = screen.summary()->updateButton();
        QCOMPARE(cancel->text(), QStringLiteral("Cancel Payment"));
        details.change([](auto& s) { s.transactionUpdate = Loadable<Transaction, APIError>::loading(); });
        QCOMPARE(cancel->text(), QStringLiteral("Canceling\u2026"));
        QVERIFY(!cancel->isEnabled());
        saveShot(&screen, "transactions-details-canceling");
    }

    // The refund asks first; only its confirming button tracks and sends, and the button then
    // tells the operation's course until the payment itself changes and the banner shows.
    void refundConfirmsAndFollowsTheUpdate() {
        auto t = payment(PaymentStatus::refundable);
        RecordingDetails details(TransactionDetails::State(TransactionDetails::Source::transactionDetails, t));
        TransactionDetailsScreen screen(TransactionSummaryViewStore::scope(details.store), QStringLiteral("US"));
        showAsPhone(&screen);
        auto* refund = screen.summary()->updateButton();
        QCOMPARE(refund->text(), QStringLiteral("Refund Payment"));
        Tracked tapped(Notifications::tappedRefundPayment());

        QTest::mouseClick(refund, Qt::LeftButton);
        QMessageBox* alert = refund->presentedAlert();
        QCOMPARE(alert->text(), QStringLiteral("Confirm Full Refund"));
        QCOMPARE(alert->informativeText(), QStringLiteral("This action can't be undone."));
        saveShot(alert, "transactions-details-refund-alert");
        chooseInAlert(alert, QStringLiteral("Cancel"));
        QCOMPARE(tapped.count, 0);
        QVERIFY(details.actions.isEmpty());

        QTest::mouseClick(refund, Qt::LeftButton);
        chooseInAlert(refund->presentedAlert(), QStringLiteral("Refund Payment"));
        QCOMPARE(tapped.count, 1);
        QCOMPARE(details.count<TransactionDetails::Actions::RefundTransaction>(), 1);

        using Update = Loadable<Transaction, APIError>;
        details.change([](auto& s) { s.transactionUpdate = Update::loading(); });
        QCOMPARE(refund->text(), QStringLiteral("Refunding\u2026"));
        QVERIFY(!refund->isEnabled());
        details.change([](auto& s) { s.transactionUpdate = Update::initialFailure(APIError::unexpectedResponse()); });
        QCOMPARE(refund->text(), QStringLiteral("Refund Failed"));
        // The pictures show the screen as the merchant sees it: the closed alert dims nothing,
        // even before its layer is deleted.
        auto undimmed = [&screen](const QImage& shot) {
            const QColor seen = shot.pixelColor(1, 1);
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            return seen == screen.grab().toImage().pixelColor(1, 1);
        };
        QVERIFY(undimmed(saveShot(&screen, "transactions-details-refund-failed")));

        auto refunded = t;
        refunded.status = PaymentStatus::refunded;
        refunded.associatedTransactionRequestDate = QDateTime(QDate(2024, 6, 7), QTime(12, 0));
        details.change(
            [&](auto& s) { s.transactionUpdate = Update::loaded(Loaded<Transaction, APIError>::loaded(refunded)); });
        QCOMPARE(refund->text(), QStringLiteral("Payment Refunded"));
        QVERIFY(!screen.findChild<BannerView*>()->isVisible());
        details.change([&](auto& s) { s.transaction = refunded; });
        QVERIFY(!screen.summary()->updateButton());
        QVERIFY(screen.findChild<BannerView*>()->isVisible());
        QCOMPARE(screen.findChild<BannerView*>()->text(), QStringLiteral("This payment was refunded on Jun 7, 2024"));
        QVERIFY(undimmed(saveShot(&screen, "transactions-details-refunded")));
    }

    // The send button names the kind of contact typed; an invalid one is never sent, and the
    // message that says so stays until the contact is edited.
    void receiptInputLabelsAndValidation() {
        RecordingDetails details(TransactionDetails::State(TransactionDetails::Source::transactionDetails, payment()));
        TransactionDetailsScreen screen(TransactionSummaryViewStore::scope(details.store), QStringLiteral("US"));
        showAsPhone(&screen);
        auto* field = screen.findChild<QLineEdit*>("emailOrPhoneField");
        auto* send = button(&screen, "sendReceiptButton");
        QCOMPARE(send->text(), QStringLiteral("Send a Receipt"));
        QVERIFY(!send->isEnabled());
        saveShot(&screen, "transactions-receipt-empty");

        field->setFocus();
        QTest::keyClick(field, Qt::Key_Return);
        QCOMPARE(screen.findChild<UI::ErrorText*>("receiptValidation")->message(),
                 QStringLiteral("Enter a valid email address or phone number"));
        QVERIFY(screen.findChild<UI::ErrorText*>("receiptValidation")->isVisible());
        QVERIFY(field->hasFocus()); // an invalid contact keeps the keyboard
        saveShot(&screen, "transactions-receipt-validation");
        QTest::keyClicks(field, "4");
        QVERIFY(!screen.findChild<UI::ErrorText*>("receiptValidation")->isVisible());

        field->clear();
        QTest::keyClicks(field, "4155552671");
        QCOMPARE(send->text(), QStringLiteral("Send a Text Receipt"));
        QCOMPARE(send->property("symbol").toString(), QStringLiteral("text.bubble.fill"));
        QCOMPARE(field->text(), QStringLiteral("(415) 555-2671")); // formatted as typed
        QVERIFY(send->isEnabled());
        saveShot(&screen, "transactions-receipt-text");

        // The symbol bar types at the cursor while the field is being edited.
        field->clear();
        QTest::keyClicks(field, "payer");
        auto* bar = screen.findChild<SymbolBar*>();
        QVERIFY(bar->isVisible());
        QApplication::processEvents(); // lays the bar out
        QTest::mouseClick(bar->buttons()[1], Qt::LeftButton);
        QTest::keyClicks(field, "example");
        QTest::mouseClick(bar->buttons()[2], Qt::LeftButton);
        QCOMPARE(details.store->state().receipt.input.emailOrPhone, QStringLiteral("payer@example.com"));
        QCOMPARE(send->text(), QStringLiteral("Send an E-mail Receipt"));
        QCOMPARE(send->property("symbol").toString(), QStringLiteral("envelope.fill"));
        saveShot(&screen, "transactions-receipt-email");
        // With the keyboard gone, a symbol types nothing.
        field->clearFocus();
        QApplication::processEvents();
        QVERIFY(!bar->isVisible());
        screen.summary()->receiptInput()->field()->insertSymbol(QStringLiteral("@"));
        QCOMPARE(field->text(), QStringLiteral("payer@example.com"));

        Tracked sent(Notifications::tappedSendReceipt());
        Tracked another(Notifications::tappedSendAnotherReceipt());
        QTest::mouseClick(send, Qt::LeftButton);
        QCOMPARE(sent.count, 1);
        QCOMPARE(details.receiptActions().last(),
                 Receipt::Action(Receipt::Actions::SendReceiptRequest{details.store->state().transaction.uuid}));

        // While it sends, and while its failure shows, nothing can be sent again; a success
        // leaves the button enabled in its own look (the contact is cleared, so a tap sends nothing).
        for (auto [state, title, picture] :
             {std::tuple{Visible::loading, "Sending\u2026", "transactions-receipt-sending"},
              std::tuple{Visible::success, "Receipt Sent", "transactions-receipt-sent"},
              std::tuple{Visible::failure, "Failed to Send Receipt", ""}}) {
            details.change([&](auto& s) { s.receipt.inputVisibility = Receipt::InputVisibility::visible(state); });
            QCOMPARE(send->isEnabled(), state == Visible::success);
            QVERIFY(!field->isEnabled());
            QCOMPARE(send->text(), QString::fromUtf8(title));
            // A turning mark while it sends; the outcome's own mark after.
            QVERIFY(!send->icon().isNull());
            QCOMPARE(send->findChild<ButtonActivity*>()->isRunning(), state == Visible::loading);
            if (!*picture) continue;
            const QImage shot = saveShot(&screen, QString::fromLatin1(picture));
            if (state != Visible::success) continue;
            // The pale tint of the secondary look, not the grey of a disabled button.
            const QColor fill = pixelAt(shot, &screen, send, QPoint(send->width() / 2, 4));
            const QColor screenBehind = pixelAt(shot, &screen, send, QPoint(-4, send->height() / 2));
            const QColor secondary = UI::ButtonStyle::primary(Style::defaultStyle());
            QVERIFY2(sameColor(fill, over(screenBehind, secondary, 0.15)), qPrintable(fill.name()));
            // The check mark in the text's colour, not greyed out.
            const QImage mark = send->icon().pixmap(send->iconSize()).toImage();
            bool tinted = false;
            for (int y = 0; y < mark.height() && !tinted; ++y)
                for (int x = 0; x < mark.width() && !tinted; ++x)
                    tinted = mark.pixelColor(x, y).alpha() == 255 && sameColor(mark.pixelColor(x, y), secondary);
            QVERIFY(tinted);
        }
        QCOMPARE(send->text(), QStringLiteral("Failed to Send Receipt"));
        saveShot(&screen, "transactions-receipt-failed");
        details.change([](auto& s) {
            s.receipt.inputVisibility = Receipt::InputVisibility::visible(Visible::idle);
            s.receipt.hasSentTransactionReceipt = true;
        });
        QCOMPARE(send->text(), QStringLiteral("Send Another Receipt"));
        QTest::mouseClick(send, Qt::LeftButton);
        QCOMPARE(another.count, 1);
        QCOMPARE(sent.count, 1);
    }

    // The field shows no country and no prefix: numbers are read in the region the kit was
    // configured with, so the same digits reach someone under one region and no one under another.
    void numbersAreReadInTheConfiguredRegion() {
        for (const auto& [region, valid] :
             {std::pair{QStringLiteral("US"), true}, std::pair{QStringLiteral("GB"), false}}) {
            EmailOrPhoneTextField field(region);
            showAsPhone(&field);
            QList<EmailOrPhoneInput> reported;
            connect(&field, &EmailOrPhoneTextField::inputChanged, this,
                    [&](const EmailOrPhoneInput& i) { reported << i; });
            field.lineEdit()->setFocus();
            QTest::keyClicks(field.lineEdit(), "4155552671");
            QCOMPARE(reported.last().isValid, valid);
            QCOMPARE(reported.last().emailOrPhone, QStringLiteral("4155552671"));
            QVERIFY(!field.findChild<QComboBox*>());
            QCOMPARE(field.lineEdit()->width(), field.width()); // the whole row is the text
            if (valid) saveShot(&field, "transactions-receipt-field");
        }
    }

    // A keystroke at the longest text the field takes is read and shown whatever the text holds:
    // the field's bound keeps the number library's reading, which grows faster than the text,
    // short. How short is no test's business (a busy machine would decide it).
    void theLongestTextIsReadAtOnce_data() {
        QTest::addColumn<QString>("unit");
        QTest::newRow("digits") << "4";
        QTest::newRow("international digits") << "+1";
        QTest::newRow("punctuated number") << "(415) 555-2671 ";
        QTest::newRow("almost an address") << "a@b.";
    }
    void theLongestTextIsReadAtOnce() {
        QFETCH(QString, unit);
        RecordingDetails details(TransactionDetails::State(TransactionDetails::Source::transactionDetails, payment()));
        TransactionDetailsScreen screen(TransactionSummaryViewStore::scope(details.store), QStringLiteral("US"));
        showAsPhone(&screen);
        auto* field = screen.findChild<QLineEdit*>("emailOrPhoneField");
        QString text = unit.startsWith(QLatin1Char('+')) ? QStringLiteral("+") : QString();
        while (text.size() < field->maxLength() - 1) text += unit.startsWith(QLatin1Char('+')) ? unit.mid(1) : unit;
        field->setFocus();
        field->setText(text.left(field->maxLength() - 1));
        field->end(false);
        QTest::keyClick(field, Qt::Key_7);
        QApplication::processEvents();
        QCOMPARE(int(details.store->state().receipt.input.emailOrPhone.size()), field->maxLength());
        QCOMPARE(field->maxLength(), EmailOrPhoneTextField::maximumLength);
    }

    // The list shows a spinner, a failure with a retry, an empty page or the payments by
    // day; a row opens its payment, and a pull reloads until the answer is in.
    void listStates() {
        ListFlow flow(TransactionsLoadable::loading());
        TransactionsScreen screen(TransactionsViewStore::scope(flow.store));
        Tracked visited(Notifications::visitedTransactions());
        Tracked viewed(Notifications::viewedScreen());
        showAsPhone(&screen);
        QCOMPARE(screen.content(), TransactionsScreen::Content::loading);
        QCOMPARE(visited.count, 0);
        saveShot(&screen, "transactions-list-loading");

        flow.answer(Result<QList<Transaction>, APIError>::failure(APIError::unexpectedResponse()));
        QCOMPARE(screen.content(), TransactionsScreen::Content::failure);
        saveShot(&screen, "transactions-list-failure");
        QTest::mouseClick(button(&screen, "tryAgainButton"), Qt::LeftButton);
        QCOMPARE(flow.count<A::FetchTransactions>(), 1);
        QCOMPARE(screen.content(), TransactionsScreen::Content::loading);

        flow.answer(Result<QList<Transaction>, APIError>::success(QList<Transaction>{}));
        QCOMPARE(screen.content(), TransactionsScreen::Content::empty);
        QCOMPARE(visited.count, 1);
        QCOMPARE(viewed.count, 0);
        saveShot(&screen, "transactions-list-empty");

        auto canceled = payment(PaymentStatus::canceled);
        canceled.createdOn = QDateTime(QDate(2024, 6, 5), QTime(15, 5), Qt::LocalTime);
        auto earlier = payment(PaymentStatus::refunded);
        earlier.type = Transaction::TransactionType::fallbackSale;
        earlier.createdOn = QDateTime(QDate(2024, 6, 4), QTime(9, 30), Qt::LocalTime);
        screen.refresh();
        QVERIFY(screen.isRefreshing());
        QVERIFY(screen.findChild<QWidget*>("refreshIndicator")->isVisible());
        flow.answer(Result<QList<Transaction>, APIError>::success(QList<Transaction>{canceled, earlier, payment()}));
        QVERIFY(!screen.isRefreshing());
        QCOMPARE(screen.content(), TransactionsScreen::Content::list);
        QCOMPARE(viewed.count, 1);
        QCOMPARE(visited.count, 2);
        QCOMPARE(screen.model()->sections().size(), 3); // the backend's order is kept
        saveShot(&screen, "transactions-list");

        const QModelIndex row = screen.model()->index(3);
        QCOMPARE(screen.model()->transactionAt(3)->uuid, earlier.uuid);
        QTest::mouseClick(screen.list()->viewport(), Qt::LeftButton, {}, screen.list()->visualRect(row).center());
        QCOMPARE(flow.actions.last(), TapToPay::Action(A::SelectTransaction{earlier}));
        // A header opens nothing.
        QTest::mouseClick(screen.list()->viewport(), Qt::LeftButton, {},
                          screen.list()->visualRect(screen.model()->index(0)).center());
        QCOMPARE(flow.count<A::SelectTransaction>(), 1);

        // A pull from the top reloads; a failed reload keeps the list on show.
        auto* viewport = screen.list()->viewport();
        QTest::mousePress(viewport, Qt::LeftButton, {}, QPoint(100, 20));
        QMouseEvent move(QEvent::MouseMove, QPointF(100, 120), viewport->mapToGlobal(QPointF(100, 120)), Qt::NoButton,
                         Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(viewport, &move);
        QTest::mouseRelease(viewport, Qt::LeftButton, {}, QPoint(100, 120));
        QCOMPARE(flow.count<A::FetchTransactions>(), 3);
        QVERIFY(screen.isRefreshing());
        saveShot(&screen, "transactions-list-refreshing");
        flow.answer(Result<QList<Transaction>, APIError>::failure(APIError::unexpectedResponse()));
        QVERIFY(!screen.isRefreshing());
        QCOMPARE(screen.content(), TransactionsScreen::Content::list);
        QVERIFY(!screen.findChild<QWidget*>("refreshIndicator")->isVisible());

        // A reload the flow starts itself (back from a payment) shows the mark over the list too.
        flow.store->send(A::FetchTransactions{});
        QCOMPARE(screen.content(), TransactionsScreen::Content::list);
        QVERIFY(screen.findChild<QWidget*>("refreshIndicator")->isVisible());
        flow.answer(Result<QList<Transaction>, APIError>::success(QList<Transaction>{payment()}));
        QVERIFY(!screen.findChild<QWidget*>("refreshIndicator")->isVisible());
    }

    // Under the C locale a payment's time is still the short one, to the minute; below the
    // last row the list lies on the grouped background.
    void listUnderTheCLocale() {
        QLocale::setDefault(QLocale::c());
        auto late = payment();
        late.createdOn = QDateTime(QDate(2024, 6, 5), QTime(10, 55, 57), Qt::LocalTime);
        ListFlow flow(loadedList({late}));
        TransactionsScreen screen(TransactionsViewStore::scope(flow.store));
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        showAsPhone(&screen);
        QCOMPARE(screen.content(), TransactionsScreen::Content::list);
        const QImage shot = saveShot(&screen, "transactions-list-c-locale");
        QCOMPARE(screen.model()->index(1).data(TransactionListModel::TimeRole).toString(), QStringLiteral("10:55"));
        auto* viewport = screen.list()->viewport();
        const QRect last = screen.list()->visualRect(screen.model()->index(1));
        QCOMPARE(pixelAt(shot, &screen, viewport, QPoint(viewport->width() / 2, last.bottom() + 40)),
                 UI::SystemColors::secondaryBackground());
    }

    // The flow's screens for the payments come from the factory, and the postsale sheet
    // shows the summary with the receipt input.
    void factoryMakesThePaymentScreens() {
        TapToPay::State state;
        state.transactionsState = loadedList({payment()});
        state.selectedTransaction = TransactionDetails::State(TransactionDetails::Source::transactionDetails,
                                                              payment(PaymentStatus::cancelable));
        state.postsaleState =
            Postsale::State{TransactionDetails::State(TransactionDetails::Source::postsale, payment())};
        auto store = TapToPayStore::make(
            state, Reducer<TapToPay::State, TapToPay::Action, TapToPay::Environment>([](auto&, const auto&, auto&) {
                return std::optional<Effect<TapToPay::Action>>();
            }),
            sharedAnalyticsEnvironment());
        using Kind = Navigation::Configuration::Kind;
        std::unique_ptr<QWidget> list(
            makeScreen(Navigation::Configuration::of(Kind::transactions), store, Configuration()));
        QVERIFY(qobject_cast<TransactionsScreen*>(list.get()));
        std::unique_ptr<QWidget> details(
            makeScreen(Navigation::Configuration::of(Kind::transactionDetails), store, Configuration()));
        QVERIFY(details->findChild<QPushButton*>("cancelPaymentButton"));
        std::unique_ptr<QWidget> postsale(
            makeScreen(Navigation::Configuration::postsale(true), store, Configuration()));
        showAsPhone(postsale.get());
        QVERIFY(postsale->findChild<TransactionSummaryScreen*>("transactionSummary.success"));
        QVERIFY(button(postsale.get(), "skipReceiptButton"));
        QVERIFY(!postsale->findChild<QPushButton*>("cancelPaymentButton"));
        saveShot(postsale.get(), "transactions-postsale-sheet");
    }
};

QTEST_MAIN(TransactionScreensTest)
#include "TransactionScreensTest.moc"
