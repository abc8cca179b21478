/*
 * Exercises the charge screens of the tap-to-pay flow: presale amount entry, tips, settings and
 * postsale. Each screen is built on a view store scoped from a Test::ChargeFlow, driven with
 * simulated mouse and key events, and checked through its widgets' text, visibility, enabled state
 * and focus, and through the actions the flow records. Each slot that needs a flow builds its own
 * flow and screen. The default locale is shared, so initTestCase fixes it to US English and the
 * locale test puts it back with a scope guard. Analytics notifications are counted by Tracked
 * helpers, and many steps save a screenshot named after the case.
 */
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>
#include <QtTest>

#include <Quillmark/Notifications.h>

#include "ChargeFixture.h"
#include "Core/NotificationCenter.h"
#include "Screens/Charge/CustomTipEntryNotifications.h"
#include "Screens/Charge/PaymentAmountControl.h"
#include "Screens/Charge/PaymentAmountView.h"
#include "Screens/Charge/PercentTextField.h"
#include "Screens/Charge/PostsaleScreen.h"
#include "Screens/Charge/PresaleScreen.h"
#include "Screens/Charge/SettingsScreen.h"
#include "Screens/Charge/TipsScreen.h"
#include "Screens/TapToPay/TapToPayFlowController.h"
#include "UI/ErrorText.h"
#include "UI/ToggleSwitch.h"
#include "UI/URLOpener.h"
#include "Harness/EventTimeout.h"

using namespace QM;
using namespace QM::Screens;
using namespace QM::Screens;
namespace A = QM::Architecture::TapToPay::Actions;

// Registers the postsale failure enum with Qt's meta-type system, so QTest::addColumn and QFETCH
// in the postsale data-driven case can carry it as a column type.
Q_DECLARE_METATYPE(QM::Architecture::Postsale::State::Failure)

namespace {
// Searches the whole widget tree below the screen by object name and returns null when nothing
// matches; several checks rely on that null to prove a button is absent.
QPushButton* button(QWidget* screen, const char* name) { return screen->findChild<QPushButton*>(name); }

// Feeds each character straight into the first PaymentAmountControl under the screen through
// insertText, without key events, so the amount changes wherever focus happens to be; the keyboard
// tests use QTest key clicks instead to exercise focus.
void typeAmount(QWidget* screen, const QString& keys) {
    auto* control = screen->findChild<PaymentAmountControl*>();
    for (QChar key : keys) control->insertText(key);
}

// A flow whose merchant charges 6 % sales tax.
TapToPay::State withSalesTax() {
    // Starts from a default-constructed state and turns sales tax on at the fraction 0.06, which
    // the screens render as "6%".
    TapToPay::State state;
    state.isSalesTaxEnabled = true;
    state.taxRate = Decimal::literal("0.06");
    return state;
}

// Counts the analytics notifications of one name.
struct Tracked {
    // Registers an observer on the default NotificationCenter for one notification name and bumps
    // count on each post. The observer captures this, so an instance must stay where it was built
    // while it counts, which is why every Tracked here is a plain local.
    explicit Tracked(const QString& name)
        : subscription(
              NotificationCenter::defaultCenter().addObserver(name, [this](const Notification&) { ++count; })) {}
    // Declared before subscription, so it is already zero when the observer is registered in the
    // constructor's initializer list.
    int count = 0;
    Subscription subscription;
};
} // namespace

// Each private slot runs as one QtTest case; a slot named with a _data suffix supplies the rows
// that QFETCH reads in the slot of the same name.
class ChargeScreensTest : public QObject {
    Q_OBJECT
private slots:
    // Runs once before every case, so the dollar amounts and percent strings compare against fixed
    // US-style text; moneyReadsTheSameUnderEveryLocale changes this per row and restores it.
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); }

    void presaleChargesOnlyAValidAmount() {
        Test::ChargeFlow flow;
        // The empty braces give the screen no declined-sheet factory;
        // presaleRaisesTheDeclinedSheet passes a real one. The device status pointer is where the
        // flow's setProblems reaches the screen.
        PresaleScreen screen(PresaleViewStore::scope(flow.store), {}, &flow.deviceStatus);
        Test::showAsPhone(&screen);
        // Every appearance resets the extras of the last charge, never the amount.
        QCOMPARE(flow.sent<A::ResetPaymentState>(), (QList<A::ResetPaymentState>{{false, false}}));
        Test::saveShot(&screen, "presale-empty");

        // Pressing Charge with nothing typed must only show the minimum-amount message and send no
        // StartTransaction.
        QTest::mouseClick(button(&screen, "chargeButton"), Qt::LeftButton);
        QCOMPARE(screen.findChild<PaymentAmountView*>()->message(), QStringLiteral("Please enter at least $1"));
        QVERIFY(flow.sent<A::StartTransaction>().isEmpty());
        Test::saveShot(&screen, "presale-validity");

        Tracked charged(Notifications::tappedCharge());
        // "25.5" clears the message, but the amount still lacks its second fraction digit, so the
        // next press sends nothing; typing "0" completes 25.50, as the stored decimal then
        // confirms.
        typeAmount(&screen, "25.5");
        QCOMPARE(screen.findChild<PaymentAmountView*>()->message(), QString());
        QTest::mouseClick(button(&screen, "chargeButton"), Qt::LeftButton);
        QVERIFY(flow.sent<A::StartTransaction>().isEmpty()); // cents missing
        typeAmount(&screen, "0");
        QCOMPARE(flow.store->state().paymentAmountInput.decimal, Decimal::literal("25.50"));
        QTest::mouseClick(button(&screen, "chargeButton"), Qt::LeftButton);
        // Tracked subscribed after the empty-amount press, and the incomplete "25.5" press posted
        // nothing, so the count of one comes from the single successful charge.
        QCOMPARE(charged.count, 1);
        QCOMPARE(flow.sent<A::SetTransactionType>(),
                 (QList<A::SetTransactionType>{{TapToPay::TransactionType::tapToPay}}));
        QCOMPARE(flow.sent<A::StartTransaction>().size(), 1);
        // StartTransaction is the last recorded action, so the transaction type is always set
        // before the transaction starts.
        QVERIFY(std::holds_alternative<A::StartTransaction>(flow.actions.last()));

        // Manual entry switches the type to manualCardEntry and starts a second transaction with
        // the same amount.
        QTest::mouseClick(button(&screen, "manualCardEntryButton"), Qt::LeftButton);
        QCOMPARE(flow.sent<A::SetTransactionType>().last().type, TapToPay::TransactionType::manualCardEntry);
        QCOMPARE(flow.sent<A::StartTransaction>().size(), 2);
        // Each tap went to the flow's own analytics, handed to the screen with its store.
        QCOMPARE(flow.tracked, (QStringList{"[Tap To Pay] Tapped Charge", "[Tap To Pay] Tapped Manual Entry"}));
        Test::saveShot(&screen, "presale-amount");
    }

    // The tax row stays hidden until an amount exists; it first offers the rate, then, once the
    // state carries a tax amount, shows the total: 100.00 + 6.00 = $106.00.
    void presaleSalesTaxRow() {
        Test::ChargeFlow flow(withSalesTax());
        PresaleScreen screen(PresaleViewStore::scope(flow.store), {}, &flow.deviceStatus);
        Test::showAsPhone(&screen);
        auto* row = screen.findChild<QWidget*>("salesTaxRow");
        auto* label = screen.findChild<QLabel*>("salesTaxLabel");
        QVERIFY(!row->isVisible()); // no amount yet
        typeAmount(&screen, "100.00");
        QVERIFY(row->isVisible());
        QCOMPARE(label->text(), QStringLiteral("Apply 6% sales tax"));

        Tracked toggled(Notifications::toggledSalesTaxForThisTransaction());
        // Clicking the switch both posts one analytics notification and sends
        // EnableSalesTaxForThisTransaction with true; the switch itself is only seen checked after
        // the state below says so.
        QTest::mouseClick(screen.findChild<UI::ToggleSwitch*>("salesTaxToggle"), Qt::LeftButton);
        QCOMPARE(toggled.count, 1);
        QCOMPARE(flow.sent<A::EnableSalesTaxForThisTransaction>(),
                 (QList<A::EnableSalesTaxForThisTransaction>{{true}}));
        // Writes the tax flag and a known tax amount directly into the store's state, so the label
        // can be checked against fixed numbers rather than a computed tax.
        flow.setState([](TapToPay::State& s) {
            s.isSalesTaxEnabledForThisTransaction = true;
            s.salesTaxAmount = Decimal::literal("6.00");
        });
        QCOMPARE(label->text(), QStringLiteral("$106.00 with 6% sales tax"));
        QVERIFY(screen.findChild<UI::ToggleSwitch*>("salesTaxToggle")->isChecked());
        // formatPercent takes a fraction: 0.0625 times 100 gives "6.25%", keeping both fraction
        // digits.
        QCOMPARE(PresaleScreen::formatPercent(Decimal::literal("0.0625")), QStringLiteral("6.25%"));
        Test::saveShot(&screen, "presale-sales-tax");
    }

    // The digits typed after any control of the screen still reach the amount, and Enter charges.
    void presaleKeepsTheKeysOnTheAmount() {
        Test::ChargeFlow flow(withSalesTax());
        PresaleScreen screen(PresaleViewStore::scope(flow.store), {}, &flow.deviceStatus);
        Test::showAsPhone(&screen);
        auto* amount = screen.findChild<PaymentAmountControl*>();
        // The amount control takes focus as soon as the screen is shown, with no click needed.
        QCOMPARE(QApplication::focusWidget(), amount);
        // Types into whatever widget holds focus, as a real keyboard would, unlike typeAmount,
        // which writes into the control directly.
        const auto typeOnKeyboard = [](const char* keys) { QTest::keyClicks(QApplication::focusWidget(), keys); };

        typeOnKeyboard("1");
        // "1" is $1, the minimum, so this click charges; the later manual entry with $123 charges
        // again, while the switch click does not, giving two StartTransactions with the digits
        // still reaching the amount after each click.
        QTest::mouseClick(button(&screen, "chargeButton"), Qt::LeftButton); // $1 charges
        typeOnKeyboard("2");
        QTest::mouseClick(screen.findChild<UI::ToggleSwitch*>("salesTaxToggle"), Qt::LeftButton);
        typeOnKeyboard("3");
        QTest::mouseClick(button(&screen, "manualCardEntryButton"), Qt::LeftButton);
        typeOnKeyboard(".45");
        QCOMPARE(QApplication::focusWidget(), amount);
        QCOMPARE(amount->amount().formatted, QStringLiteral("$123.45"));
        QCOMPARE(flow.sent<A::StartTransaction>().size(), 2);

        // Tab reaches the controls, each with its mark; Space on the switch leaves the keys with the amount.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        // From the amount, Tab moves first to the tax switch and then to the Charge button.
        QCOMPARE(QApplication::focusWidget(), screen.findChild<UI::ToggleSwitch*>("salesTaxToggle"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), button(&screen, "chargeButton"));
        Test::saveShot(&screen, "presale-focus-charge");
        // Space on the focused Charge button charges a third time and hands focus back to the
        // amount, so typing can continue at once.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
        QCOMPARE(flow.sent<A::StartTransaction>().size(), 3);
        QCOMPARE(QApplication::focusWidget(), amount);

        // Return inside the amount charges as tap-to-pay, even though manual entry was the last
        // type chosen, and adds no character.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QCOMPARE(flow.sent<A::StartTransaction>().size(), 4);
        QCOMPARE(flow.sent<A::SetTransactionType>().last().type, TapToPay::TransactionType::tapToPay);
        QCOMPARE(amount->amount().formatted, QStringLiteral("$123.45")); // Enter is no digit
    }

    // The keypad's last row stays inside the screen, clear of the edge, and no keys overlap.
    void presaleFitsEverySize_data() {
        // The rows cover the flow's own minimum size, a common phone size and a wide landscape
        // window.
        QTest::addColumn<QSize>("size");
        QTest::newRow("smallest") << TapToPayFlowController::minimumFlowSize();
        QTest::newRow("phone") << QSize(390, 844);
        QTest::newRow("wide") << QSize(1024, 700);
    }

    void presaleFitsEverySize() {
        QFETCH(QSize, size);
        Test::ChargeFlow flow(withSalesTax());
        PresaleScreen screen(PresaleViewStore::scope(flow.store), {}, &flow.deviceStatus);
        Test::showAsPhone(&screen);
        // Typed before the resize, so the layout must fit the widest amount with the tax row
        // showing at each size.
        typeAmount(&screen, "1234567.89");  // the longest amount, with the tax row shown
        screen.resize(size - QSize(0, 44)); // under the navigation bar
        // Lets the resize and the layout requests that follow it run before any geometry is
        // measured.
        QApplication::processEvents();
        QVERIFY(screen.findChild<QWidget*>("salesTaxRow")->isVisible());
        auto* pad = screen.findChild<QWidget*>("decimalPad");
        // Maps the pad's origin into screen coordinates, so its bottom can be compared with the
        // screen's height.
        const QRect padRect(pad->mapTo(&screen, QPoint(0, 0)), pad->size());
        // The pad's bottom edge must sit at least 12 pixels above the screen's bottom; on failure
        // the message prints the actual bottom coordinate.
        QVERIFY2(padRect.bottom() <= screen.height() - 12, qPrintable(QString::number(padRect.bottom())));
        const auto keys = pad->findChildren<QPushButton*>();
        // Every key is at least 40 pixels tall, and each pair of distinct keys is checked for
        // overlapping rectangles.
        for (auto* a : keys) {
            QVERIFY(a->height() >= 40);
            for (auto* b : keys) QVERIFY(a == b || !a->geometry().intersects(b->geometry()));
        }
        auto* label = screen.findChild<PaymentAmountControl*>()->label();
        // The full formatted amount "$1,234,567.89" must fit the label's width in the label's
        // current font, and the label must be at least one line of that font tall.
        QVERIFY(QFontMetrics(label->font()).horizontalAdvance(QStringLiteral("$1,234,567.89")) <= label->width());
        QVERIFY(label->height() >= QFontMetrics(label->font()).height());
        Test::saveShot(&screen, QStringLiteral("presale-size-%1x%2").arg(size.width()).arg(size.height()));
    }

    // Servers and containers often run under C or C.UTF-8; the money reads the same there.
    void moneyReadsTheSameUnderEveryLocale_data() {
        QTest::addColumn<QString>("locale");
        // Each row sets a default locale whose own separators may differ, de_DE for one, while
        // every expected string below stays in US style.
        for (const char* name : {"C", "C.UTF-8", "en_US", "en_GB", "de_DE"})
            QTest::newRow(name) << QString::fromLatin1(name);
    }

    void moneyReadsTheSameUnderEveryLocale() {
        QFETCH(QString, locale);
        QLocale::setDefault(QLocale(locale));
        // The guard restores US English even when a failing QCOMPARE returns early from the slot,
        // so later cases keep their fixed locale.
        const auto restore = qScopeGuard([] { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); });

        Test::ChargeFlow flow(withSalesTax());
        PresaleScreen screen(PresaleViewStore::scope(flow.store), {}, &flow.deviceStatus);
        Test::showAsPhone(&screen);
        auto* amount = screen.findChild<PaymentAmountControl*>();
        // An empty amount reads "$0", "1234" gains a grouping comma, and fraction digits appear
        // only once typed.
        QCOMPARE(amount->amount().formatted, QStringLiteral("$0"));
        typeAmount(&screen, "1234");
        QCOMPARE(amount->amount().formatted, QStringLiteral("$1,234"));
        typeAmount(&screen, ".56");
        QCOMPARE(amount->amount().formatted, QStringLiteral("$1,234.56"));
        // The accessible description carries the same formatted text as the visible amount.
        QCOMPARE(amount->accessibleDescription(), QStringLiteral("$1,234.56"));
        // 1234.56 + 74.07 gives the $1,308.63 checked next; 74.07 is 6% of 1234.56 (74.0736)
        // rounded.
        flow.setState([](TapToPay::State& s) {
            s.isSalesTaxEnabledForThisTransaction = true;
            s.salesTaxAmount = Decimal::literal("74.07");
        });
        QCOMPARE(screen.findChild<QLabel*>("salesTaxLabel")->text(), QStringLiteral("$1,308.63 with 6% sales tax"));
        Test::saveShot(&screen, QStringLiteral("money-presale-") + locale);

        TapToPay::State tipping;
        tipping.paymentAmountInput = PaymentAmount::of(Decimal::literal("1234.56"));
        // The list gives the single tip choice as a fraction with its label.
        tipping.loginState = Test::enabledLogin(true, {{Decimal::literal("0.15"), "15%"}});
        Test::ChargeFlow tips(tipping);
        TipsScreen tipsScreen(TipsViewStore::scope(tips.store), &tips.deviceStatus);
        Test::showAsPhone(&tipsScreen);
        QCOMPARE(tipsScreen.findChild<QLabel*>("tipsSubtotal")->text(), QStringLiteral("$1,234.56"));
        // 15% of 1234.56 is 185.184, shown as $185.19, rounded up just as the 1.5015 case in
        // tipsChoices.
        QCOMPARE(tipsScreen.findChild<QPushButton*>("tipPercentageButton")->text(), QStringLiteral("15% ($185.19)"));
        Test::saveShot(&tipsScreen, QStringLiteral("money-tips-") + locale);
    }

    void presaleNamesTheDeviceProblem_data() {
        // Row rules: a call names itself on Charge even without network, a disconnected reader
        // leaves the label "Charge" even during a call, and manual entry is disabled only when
        // there is no network.
        QTest::addColumn<bool>("noConnection");
        QTest::addColumn<bool>("readerDisconnected");
        QTest::addColumn<bool>("call");
        QTest::addColumn<QString>("label");
        QTest::addColumn<bool>("manualEnabled");
        QTest::newRow("none") << false << false << false << "Charge" << true;
        QTest::newRow("the reader wins over a call") << false << true << true << "Charge" << true;
        QTest::newRow("a call") << false << false << true << "End Call to Charge" << true;
        QTest::newRow("no network") << true << false << false << "No Connection" << false;
        QTest::newRow("a call and no network") << true << false << true << "End Call to Charge" << false;
    }

    void presaleNamesTheDeviceProblem() {
        QFETCH(bool, noConnection);
        QFETCH(bool, readerDisconnected);
        QFETCH(bool, call);
        QFETCH(QString, label);
        QFETCH(bool, manualEnabled);
        Test::ChargeFlow flow;
        PresaleScreen screen(PresaleViewStore::scope(flow.store), {}, &flow.deviceStatus);
        Test::showAsPhone(&screen);
        // The three problems are set after the screen is shown, so the button must update from the
        // changed device status, not only at construction.
        flow.setProblems(noConnection, readerDisconnected, call);
        QCOMPARE(button(&screen, "chargeButton")->text(), label);
        // Charge is enabled only when none of the three problems is present; this is derived from
        // the row rather than read from a column.
        QCOMPARE(button(&screen, "chargeButton")->isEnabled(), !(noConnection || readerDisconnected || call));
        QCOMPARE(button(&screen, "manualCardEntryButton")->isEnabled(), manualEnabled);
        Test::saveShot(&screen,
                       QStringLiteral("presale-problem-") + QString(QTest::currentDataTag()).replace(' ', '-'));
    }

    // An administrator sees the tips alert on the first presale screen; choosing "View in
    // Settings" sends ShowSettings and TipsAlertShown, a second screen on the same flow shows no
    // alert, and a flow with false passed to enabledLogin shows none and records nothing.
    void presaleTipsAlertShowsOnceToAnAdministrator() {
        TapToPay::State admin;
        admin.loginState = Test::enabledLogin(true);
        Test::ChargeFlow flow(admin);
        {
            PresaleScreen screen(PresaleViewStore::scope(flow.store), {}, &flow.deviceStatus);
            Test::showAsPhone(&screen);
            auto* alert = screen.findChild<QMessageBox*>();
            QVERIFY(alert);
            QCOMPARE(alert->text(), QStringLiteral("Tipping Now Available"));
            Test::saveShot(&screen, "presale-tips-alert");
            // The alert's button is found by its text, and a click is made only on the one that
            // matches.
            for (auto* b : alert->buttons())
                if (b->text() == "View in Settings") QTest::mouseClick(b, Qt::LeftButton);
            QCOMPARE(flow.sent<A::ShowSettings>().size(), 1);
            QCOMPARE(flow.sent<A::TipsAlertShown>().size(), 1);
        }
        PresaleScreen again(PresaleViewStore::scope(flow.store), {}, &flow.deviceStatus);
        Test::showAsPhone(&again);
        QVERIFY(!again.findChild<QMessageBox*>());

        TapToPay::State member;
        member.loginState = Test::enabledLogin(false);
        Test::ChargeFlow other(member);
        PresaleScreen screen(PresaleViewStore::scope(other.store), {}, &other.deviceStatus);
        Test::showAsPhone(&screen);
        QVERIFY(!screen.findChild<QMessageBox*>());
        QVERIFY(other.sent<A::TipsAlertShown>().isEmpty());
    }

    void presaleRaisesTheDeclinedSheet() {
        Test::ChargeFlow flow;
        int made = 0;
        // The factory counts its calls so the test can prove the screen asks for exactly one sheet
        // when the declined flag turns on.
        PresaleScreen screen(
            PresaleViewStore::scope(flow.store),
            [&]() -> UI::ViewController* {
                ++made;
                auto* sheet = new UI::ViewController();
                // The object name lets the sheet be told apart from other view controllers.
                sheet->setObjectName("declinedSheet");
                return sheet;
            },
            &flow.deviceStatus);
        Test::showAsPhone(&screen);
        flow.setState([](TapToPay::State& s) { s.isShowingTransactionDeclined = true; });
        QCOMPARE(made, 1);
        auto* sheet = screen.presentedViewController();
        QVERIFY(sheet);
        // Dismissing the sheet must send ShowTransactionDeclined with false, and the flag in the
        // store's state is then false.
        sheet->dismiss(); // the user closes it
        QCOMPARE(flow.sent<A::ShowTransactionDeclined>(), (QList<A::ShowTransactionDeclined>{{false}}));
        QVERIFY(!flow.store->state().isShowingTransactionDeclined);
    }

    // 15% of 10.01 is 1.5015, shown as $1.51; with 0.99 of tax the subtotal is 11.00 and 15% of it
    // is exactly $1.65.
    void tipsChoices() {
        TapToPay::State state;
        state.paymentAmountInput = PaymentAmount::of(Decimal::literal("10.01"));
        state.loginState =
            Test::enabledLogin(true, {{Decimal::literal("0.15"), "15%"}, {Decimal::literal("0.2"), "20%"}});
        Test::ChargeFlow flow(state);
        TipsScreen screen(TipsViewStore::scope(flow.store), &flow.deviceStatus);
        Test::showAsPhone(&screen);
        QCOMPARE(screen.findChild<QLabel*>("tipsSubtotal")->text(), QStringLiteral("$10.01"));
        const auto percentages = screen.findChildren<QPushButton*>("tipPercentageButton");
        QCOMPARE(percentages.size(), 2);
        QCOMPARE(percentages[0]->text(), QStringLiteral("15% ($1.51)")); // 1.5015 rounded up
        Test::saveShot(&screen, "tips-choices");

        // Tab follows the screen from the top: the percentages, "Custom", then no tip, also when
        // the screen sits under a bar of its window.
        QWidget window;
        // Builds a window with a Back button above a second TipsScreen on the same store, so focus
        // order is checked when the screen is not the window's first widget.
        auto* column = new QVBoxLayout(&window);
        auto* bar = new QPushButton("Back");
        column->addWidget(bar);
        auto* inWindow = new TipsScreen(TipsViewStore::scope(flow.store), &flow.deviceStatus);
        column->addWidget(inWindow);
        Test::showAsPhone(&window);
        bar->setFocus();
        QList<QWidget*> reached;
        // Starting from the bar, four Tab presses must reach the two percentage buttons, Custom
        // and No tip, in that order.
        for (int i = 0; i < 4; ++i) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            reached << QApplication::focusWidget();
        }
        const auto shown = inWindow->findChildren<QPushButton*>("tipPercentageButton");
        QCOMPARE(reached, (QList<QWidget*>{shown[0], shown[1], button(inWindow, "customTipButton"),
                                           button(inWindow, "noTipButton")}));
        window.hide();

        // Clicks on the first screen, not the one inside the window; each choice sends a
        // SetTipAmount, a percentage with 0.15 and then none.
        QTest::mouseClick(percentages[0], Qt::LeftButton);
        QCOMPARE(flow.sent<A::SetTipAmount>().last().tip, TipAmount::percentage(Decimal::literal("0.15")));
        QTest::mouseClick(button(&screen, "noTipButton"), Qt::LeftButton);
        QCOMPARE(flow.sent<A::SetTipAmount>().last().tip, TipAmount::none());

        // With tax the subtotal and the buttons include it.
        flow.setState([](TapToPay::State& s) { s.salesTaxAmount = Decimal::literal("0.99"); });
        QCOMPARE(screen.findChild<QLabel*>("tipsSubtotal")->text(), QStringLiteral("$11.00"));
        QCOMPARE(screen.findChildren<QPushButton*>("tipPercentageButton")[0]->text(), QStringLiteral("15% ($1.65)"));

        // Without network only "Custom" still works.
        flow.setProblems(true, false, false);
        QVERIFY(!screen.findChildren<QPushButton*>("tipPercentageButton")[0]->isEnabled());
        QVERIFY(!button(&screen, "noTipButton")->isEnabled());
        QVERIFY(button(&screen, "customTipButton")->isEnabled());
        Test::saveShot(&screen, "tips-no-connection");
    }

    // Opening custom entry clears the custom tip typed earlier and posts the show notification
    // once; Add with nothing typed shows the minimum message and sends nothing; "4.50" then sends
    // a custom tip of 4.5; the hide notification closes the entry.
    void tipsCustomEntry() {
        TapToPay::State state;
        state.paymentAmountInput = PaymentAmount::of(Decimal(20));
        state.customTipAmountInput = PaymentAmount::of(Decimal(3)); // typed earlier in this charge
        Test::ChargeFlow flow(state);
        TipsScreen screen(TipsViewStore::scope(flow.store), &flow.deviceStatus);
        Test::showAsPhone(&screen);
        int shown = 0;
        // The observer lives as long as this local and counts the show notifications the screen
        // posts when custom entry opens.
        auto observer = NotificationCenter::defaultCenter().addObserver(CustomTipEntryNotifications::show(),
                                                                        [&](const Notification&) { ++shown; });
        // Posting hide while the entry is closed must leave it closed and must not fail.
        NotificationCenter::defaultCenter().post(CustomTipEntryNotifications::hide()); // nothing to hide
        QVERIFY(!screen.isShowingCustomTip());

        QTest::mouseClick(button(&screen, "customTipButton"), Qt::LeftButton);
        QVERIFY(screen.isShowingCustomTip());
        QCOMPARE(shown, 1);
        // Opening the entry sends ResetPaymentState with both flags false, and the earlier custom
        // amount of 3 is gone from the state.
        QCOMPARE(flow.sent<A::ResetPaymentState>(), (QList<A::ResetPaymentState>{{false, false}}));
        QCOMPARE(flow.store->state().customTipAmountInput, PaymentAmount::empty());

        QTest::mouseClick(button(&screen, "addCustomTipButton"), Qt::LeftButton);
        QVERIFY(flow.sent<A::SetTipAmount>().isEmpty());
        QCOMPARE(screen.findChild<PaymentAmountView*>()->message(), QStringLiteral("Please enter at least $1"));
        Test::saveShot(&screen, "tips-custom-validity");

        typeAmount(&screen, "4.50");
        QTest::mouseClick(button(&screen, "addCustomTipButton"), Qt::LeftButton);
        // Alternative index 1 of the tip's variant is CustomTip, which the std::get on the next
        // line relies on, since std::get throws on any other alternative.
        QCOMPARE(flow.sent<A::SetTipAmount>().last().tip->value().index(), 1u);
        QCOMPARE(std::get<TipAmount::CustomTip>(flow.sent<A::SetTipAmount>().last().tip->value()).amount.decimal,
                 Decimal::literal("4.5"));
        Test::saveShot(&screen, "tips-custom-entry");

        NotificationCenter::defaultCenter().post(CustomTipEntryNotifications::hide());
        QVERIFY(!screen.isShowingCustomTip());
    }

    // From the keyboard alone: Space opens the custom entry with the keys in its amount, and
    // Return there adds the tip, or shows why it cannot.
    void tipsCustomEntryByKeys() {
        TapToPay::State state;
        state.paymentAmountInput = PaymentAmount::of(Decimal(20));
        Test::ChargeFlow flow(state);
        TipsScreen screen(TipsViewStore::scope(flow.store), &flow.deviceStatus);
        Test::showAsPhone(&screen);
        button(&screen, "customTipButton")->setFocus();
        // Space on the focused Custom button opens the entry and moves focus into its amount
        // control, so typing can start at once.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
        QVERIFY(screen.isShowingCustomTip());
        auto* amount = screen.findChild<PaymentAmountView*>()->control();
        QCOMPARE(QApplication::focusWidget(), amount);
        // Return on an empty amount shows the minimum message and sends no tip; after "4.50", the
        // keypad Enter key sends exactly one.
        QTest::keyClick(amount, Qt::Key_Return);
        QVERIFY(flow.sent<A::SetTipAmount>().isEmpty());
        QCOMPARE(screen.findChild<PaymentAmountView*>()->message(), QStringLiteral("Please enter at least $1"));
        QTest::keyClicks(amount, "4.50");
        QTest::keyClick(amount, Qt::Key_Enter);
        QCOMPARE(flow.sent<A::SetTipAmount>().size(), 1);
        QCOMPARE(std::get<TipAmount::CustomTip>(flow.sent<A::SetTipAmount>().last().tip->value()).amount.decimal,
                 Decimal::literal("4.5"));
    }

    void percentFieldRules_data() {
        // "acceptable" means the text may stand in the field while editing; "savable" means Save
        // may send it. By these rows: at most three integer and three fraction digits, one point,
        // no sign or comma, and no digits from other scripts. Empty, a lone point and any zero are
        // acceptable but never savable.
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("acceptable");
        QTest::addColumn<bool>("savable");
        QTest::newRow("empty") << "" << true << false;
        QTest::newRow("a point alone") << "." << true << false;
        QTest::newRow("the largest") << "100.125" << true << true;
        QTest::newRow("a fourth integer digit") << "1000" << false << false;
        QTest::newRow("a fourth fraction digit") << "1.0000" << false << false;
        QTest::newRow("two points") << "6.5." << false << false;
        QTest::newRow("zero") << "0" << true << false;
        QTest::newRow("zeros") << "0.000" << true << false;
        QTest::newRow("a rate") << "6.5" << true << true;
        QTest::newRow("a trailing point") << "6." << true << true;
        QTest::newRow("a decimal comma") << "6,5" << false << false;
        QTest::newRow("a sign") << "-6" << false << false;
        QTest::newRow("other digits") << "٦" << false << false;
    }

    void percentFieldRules() {
        QFETCH(QString, text);
        QFETCH(bool, acceptable);
        QFETCH(bool, savable);
        // Both rules are static, so they are checked on bare strings without building a field.
        QCOMPARE(PercentTextField::isAcceptable(text), acceptable);
        QCOMPARE(PercentTextField::isSavable(text), savable);
    }

    void settingsScreen() {
        TapToPay::State state;
        state.isSalesTaxEnabled = true;
        state.taxRate = Decimal::literal("0.06");
        Test::ChargeFlow flow(state);
        SettingsScreen screen(SettingsViewStore::scope(flow.store));
        // Subscribed before the screen is shown, so the one viewed-screen notification comes from
        // showing it.
        Tracked viewed(Notifications::viewedScreen());
        Test::showAsPhone(&screen);
        QCOMPARE(viewed.count, 1);
        auto* field = screen.findChild<PercentTextField*>();
        // The fraction 0.06 shows as the percent "6.0", keeping one fraction digit.
        QCOMPARE(field->lineEdit()->text(), QStringLiteral("6.0"));
        Test::saveShot(&screen, "settings");

        Tracked tips(Notifications::toggledTip());
        // Enabling tips posts one analytics notification and sends EnableTips with true; the
        // switch is then checked.
        QTest::mouseClick(screen.findChild<UI::ToggleSwitch*>("enableTipsSwitch"), Qt::LeftButton);
        QCOMPARE(tips.count, 1);
        QCOMPARE(flow.sent<A::EnableTips>(), (QList<A::EnableTips>{{true}}));
        QVERIFY(screen.findChild<UI::ToggleSwitch*>("enableTipsSwitch")->isChecked());

        // Save sends the rate as a fraction; the field keeps its width throughout.
        const int width = field->width();
        field->lineEdit()->setFocus();
        // Selecting all makes the typed text replace the current rate rather than append to it.
        field->lineEdit()->selectAll();
        QTest::keyClicks(field->lineEdit(), "6.5");
        QVERIFY(field->saveButton()->isEnabled());
        QTest::mouseClick(field->saveButton(), Qt::LeftButton);
        // "6.5" is sent as the fraction 0.065, divided by 100, and the field keeps the typed text.
        QCOMPARE(flow.sent<A::SetTaxRate>(), (QList<A::SetTaxRate>{{Decimal::literal("0.065")}}));
        QCOMPARE(field->lineEdit()->text(), QStringLiteral("6.5"));
        QApplication::processEvents();
        // Checked after processing events, so a width change from the save would already be
        // applied.
        QCOMPARE(field->width(), width);

        // Cancel keeps the old rate.
        field->lineEdit()->setFocus();
        field->lineEdit()->selectAll();
        QTest::keyClicks(field->lineEdit(), "9");
        // Cancel puts back the last saved text and sends no new SetTaxRate, leaving the count at
        // one.
        QTest::mouseClick(field->cancelButton(), Qt::LeftButton);
        QCOMPARE(field->lineEdit()->text(), QStringLiteral("6.5"));
        QCOMPARE(flow.sent<A::SetTaxRate>().size(), 1);

        // Enter saves and Escape cancels, as a keyboard user expects.
        field->lineEdit()->setFocus();
        field->lineEdit()->selectAll();
        QTest::keyClicks(field->lineEdit(), "7");
        // Return saves "7" as 0.07; Escape then discards "8", leaving two SetTaxRate actions and
        // the text "7.0".
        QTest::keyClick(field->lineEdit(), Qt::Key_Return);
        QCOMPARE(flow.sent<A::SetTaxRate>().last(), A::SetTaxRate{Decimal::literal("0.07")});
        field->lineEdit()->setFocus();
        field->lineEdit()->selectAll();
        QTest::keyClicks(field->lineEdit(), "8");
        QTest::keyClick(field->lineEdit(), Qt::Key_Escape);
        QCOMPARE(flow.sent<A::SetTaxRate>().size(), 2);
        QCOMPARE(field->lineEdit()->text(), QStringLiteral("7.0"));
        // Writes 0.065 into the stored rate, so the last check proves the row shows the state's
        // rate when it reappears rather than the field's last text.
        flow.setState([](TapToPay::State& s) { s.taxRate = Decimal::literal("0.065"); });

        // Sales tax off hides the row; on shows it with the current rate.
        QTest::mouseClick(screen.findChild<UI::ToggleSwitch*>("enableSalesTaxSwitch"), Qt::LeftButton);
        QVERIFY(!screen.findChild<QWidget*>("taxRateRow")->isVisible());
        QTest::mouseClick(screen.findChild<UI::ToggleSwitch*>("enableSalesTaxSwitch"), Qt::LeftButton);
        QVERIFY(screen.findChild<QWidget*>("taxRateRow")->isVisible());
        QCOMPARE(field->lineEdit()->text(), QStringLiteral("6.5"));
    }

    // A change on its way shows "Saving…"; one that did not reach the backend says so until
    // a later change does.
    void settingsSaveShowsItsCourse() {
        TapToPay::State state;
        state.isSalesTaxEnabled = true;
        Test::ChargeFlow flow(state);
        SettingsScreen screen(SettingsViewStore::scope(flow.store));
        Test::showAsPhone(&screen);
        auto* saving = screen.findChild<QWidget*>("settingsSaving");
        auto* failed = screen.findChild<UI::ErrorText*>("settingsSaveFailed");
        QVERIFY(!saving->isVisible() && !failed->isVisible());

        // Sets the saving flag and an optional save error in one state change; any error will do,
        // so an unexpected-response error stands for all.
        const auto show = [&](bool isSaving, bool withError) {
            flow.setState([&](TapToPay::State& s) {
                s.isSavingSettings = isSaving;
                s.settingsSaveError = withError ? std::optional(APIError::unexpectedResponse()) : std::nullopt;
            });
        };
        // By these steps, "Saving" shows whenever the flag is on, even with an old error, and the
        // failure text shows only when saving is off and an error is present.
        show(true, false);
        QVERIFY(saving->isVisible() && !failed->isVisible());
        Test::saveShot(&screen, "settings-saving");
        show(false, true);
        QVERIFY(!saving->isVisible() && failed->isVisible());
        QVERIFY(failed->message().contains("could not be saved"));
        Test::saveShot(&screen, "settings-save-failed");
        // A retry in flight shows its progress in place of the old failure.
        show(true, true);
        QVERIFY(saving->isVisible() && !failed->isVisible());
        show(false, false);
        QVERIFY(!saving->isVisible() && !failed->isVisible());
    }

    void aRefusedEditCannotSaveZero() {
        // Save follows the text in the field: "0" then a refused key leaves Save off, and
        // Save never sends a rate of zero.
        Test::ChargeFlow flow([] {
            TapToPay::State s;
            s.isSalesTaxEnabled = true;
            return s;
        }());
        SettingsScreen screen(SettingsViewStore::scope(flow.store));
        Test::showAsPhone(&screen);
        auto* field = screen.findChild<PercentTextField*>();
        field->lineEdit()->setFocus();
        field->lineEdit()->selectAll();
        // "0" alone is acceptable but not savable, so Save stays off.
        QTest::keyClicks(field->lineEdit(), "0");
        QVERIFY(!field->saveButton()->isEnabled());
        // The keys after "0" give "0.123" because the fourth fraction digit is refused, and that
        // rate is savable.
        QTest::keyClicks(field->lineEdit(), ".1234"); // the fourth fraction digit is refused
        QCOMPARE(field->lineEdit()->text(), QStringLiteral("0.123"));
        QVERIFY(field->saveButton()->isEnabled());
        // setText skips the key handling and still updates Save, which turns off for "0.000".
        field->lineEdit()->setText("0.000");
        QVERIFY(!field->saveButton()->isEnabled());
        QTest::keyClick(field->lineEdit(), Qt::Key_Period); // refused: a second point
        QVERIFY(!field->saveButton()->isEnabled());
        // QAbstractButton::click does nothing on a disabled button, so no SetTaxRate is sent for a
        // zero rate.
        field->saveButton()->click();
        QVERIFY(flow.sent<A::SetTaxRate>().isEmpty());

        field->lineEdit()->setFocus();
        field->lineEdit()->clear();
        // A period typed into an empty field becomes "0."; QTRY waits up to the harness timeout
        // for the text, so the change may arrive through a later event.
        QTest::keyClick(field->lineEdit(), Qt::Key_Period);
        QTRY_COMPARE_WITH_TIMEOUT(field->lineEdit()->text(), QStringLiteral("0."), Test::eventTimeoutMs);
        Test::saveShot(&screen, "settings-editing");
    }

    void postsaleFailureCards_data() {
        using F = Postsale::State::Failure;
        // Each row gives the failure kind, whether an older unsynced sale exists, the expected
        // title, the primary action text and the screenshot name; the title follows the failure
        // kind alone, whatever older sale is kept.
        QTest::addColumn<F>("failure");
        QTest::addColumn<bool>("olderSaleKept");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("action");
        QTest::addColumn<QString>("shot");
        QTest::newRow("a failed charge") << F::failed << false << "Something Went Wrong"
                                         << "Try Again"
                                         << "postsale-failure";
        // An older sale waiting for its record says nothing about this charge.
        QTest::newRow("a failed charge, older sale kept") << F::failed << true << "Something Went Wrong"
                                                          << "Try Again"
                                                          << "postsale-failure-older-sale-kept";
        QTest::newRow("this sale approved, not recorded") << F::approvedButUnrecorded << true << "Payment Approved"
                                                          << "Try Again"
                                                          << "postsale-approved-unrecorded";
        QTest::newRow("no answer to the charge") << F::outcomeUnknown << false << "Payment Status Unknown"
                                                 << "Check Payments"
                                                 << "postsale-outcome-unknown";
    }

    void postsaleFailureCards() {
        QFETCH(Postsale::State::Failure, failure);
        QFETCH(bool, olderSaleKept);
        QFETCH(QString, title);
        QFETCH(QString, action);
        QFETCH(QString, shot);
        TapToPay::State state;
        state.paymentAmountInput = PaymentAmount::of(Decimal(42));
        // A postsale state without transaction details and with the row's failure.
        state.postsaleState = Postsale::State{std::nullopt, failure};
        // Adds one unsynced sale with a fresh UUID and no further details, so the older-sale rows
        // differ only in that list.
        if (olderSaleKept) state.unsyncedSales = {ProcessorSale{QUuid::createUuid(), "T-1", std::nullopt}};
        Test::ChargeFlow flow(state);
        Tracked wentWrong(Notifications::somethingWentWrong());
        QList<QUrl> dialled;
        // Captures each URL the screen asks to open and returns true instead of opening it; the
        // handler captures the local list by reference, so it is cleared again before the slot
        // ends.
        UI::URLOpener::setHandler([&](const QUrl& url) {
            dialled << url;
            return true;
        });
        PostsaleScreen screen(PostsaleViewStore::scope(flow.store));
        Test::showAsPhone(&screen);
        QCOMPARE(screen.findChild<QLabel*>("messageTitle")->text(), title);
        // The something-went-wrong notification is posted once for every failure kind, including
        // an approved but unrecorded sale.
        QCOMPARE(wentWrong.count, 1);
        // One way on: try again. No second action, and nothing that starts a new charge.
        QVERIFY(!button(&screen, "messageSecondaryAction"));
        QCOMPARE(button(&screen, "messagePrimaryAction")->text(), action);
        QTest::mouseClick(button(&screen, "messagePrimaryAction"), Qt::LeftButton);
        // Whatever its label, the primary action sends exactly one action, the postsale
        // RetryTransaction, and nothing else.
        QCOMPARE(flow.actions.size(), 1);
        QCOMPARE(flow.actions.first(), TapToPay::Action(A::Postsale{Postsale::Actions::RetryTransaction{}}));
        // The call-us button opens a phone URL through the URLOpener handler rather than starting
        // an action.
        QTest::mouseClick(button(&screen, "messageCallUsAction"), Qt::LeftButton);
        QCOMPARE(dialled, QList<QUrl>{QUrl("tel://8005550199")});
        UI::URLOpener::setHandler({});
        Test::saveShot(&screen, shot);
    }

    void postsaleSummary() {
        TapToPay::State state;
        Transaction transaction;
        transaction.amount = Decimal(42);
        transaction.formattedAmount = "$42.00";
        // A postsale state that carries transaction details, so the screen shows the summary
        // instead of a failure card.
        state.postsaleState =
            Postsale::State{TransactionDetails::State(TransactionDetails::Source::postsale, transaction)};
        Test::ChargeFlow flow(state);
        std::shared_ptr<PostsaleViewStore::DetailsStore> given;
        PostsaleScreen screen(PostsaleViewStore::scope(flow.store),
                              [&](const std::shared_ptr<PostsaleViewStore::DetailsStore>& details, QWidget* parent) {
                                  given = details;
                                  auto* summary = new QLabel(details->state()->transaction.formattedAmount, parent);
                                  summary->setObjectName("summary");
                                  return summary;
                              });
        Test::showAsPhone(&screen);
        auto* scroll = screen.findChild<QScrollArea*>("postsaleSummary");
        QVERIFY(scroll);
        // The scroll area carries the interactiveDismissDisabled property set to true, and no
        // message card exists beside it.
        QVERIFY(scroll->property("interactiveDismissDisabled").toBool());
        QCOMPARE(screen.findChild<QLabel*>("summary")->text(), QStringLiteral("$42.00"));
        QVERIFY(!screen.findChild<QLabel*>("messageTitle"));
        // The summary's actions reach the flow wrapped for the postsale domain.
        given->send(TransactionDetails::Action{TransactionDetails::Actions::Done{}});
        QCOMPARE(flow.actions.size(), 1);
        QVERIFY(std::holds_alternative<A::Postsale>(flow.actions.first()));
    }
};

// QTEST_MAIN supplies a main that creates the application and runs every slot; the moc include is
// needed because the Q_OBJECT class is declared in this source file.
QTEST_MAIN(ChargeScreensTest)
#include "ChargeScreensTest.moc"
