#include <QLineEdit>
#include <QMainWindow>
#include <QMessageBox>
#include <QPushButton>
#include <QVBoxLayout>
#include <QtTest>

#include "Architecture/ServedFlowFixture.h"
#include "Harness/EventTimeout.h"
#include "HostMainWindow.h"
#include "Processors/Device/DeviceStatus.h"
#include "Screens/Charge/PaymentAmountControl.h"
#include "Screens/ManualCardEntry/ManualCardEntryScreen.h"
#include "Screens/TapToPay/TapToPayFlowController.h"
#include "UI/NavigationController.h"
#include "UI/StyleSheet.h"

using namespace QM;
using namespace QM::DomainTest;
using Processors::DeviceStatus;
using Screens::TapToPayFlowController;

using Backend::merchant;
using ScreensTest::HostMainWindow;

namespace {

// What the event loop does before a person's next key: posted work and deletions run.
void settle() {
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
}

// The Tap to Pay flow in a host's window that has a field before it and a button after it in the
// window's focus chain: shown beside them (the host puts the made flow in its layout) or presented
// over them. Keys are typed through the window, as the window system delivers them.
struct HostedFlow {
    ServedFlow served;
    HostMainWindow window;
    QLineEdit* hostField = nullptr;
    QPushButton* hostButton = nullptr;
    TapToPayFlowController* flow = nullptr;

    // `onboarded` merchants start on the charge screen, the others on the start screen.
    HostedFlow(bool beside, bool onboarded, bool admin = false, bool tips = false) : served(onboarded) {
        DeviceStatus::shared();
        QCoreApplication::processEvents();
        DeviceStatus::shared().reachabilityChanged(DeviceStatus::Connection::wifi);
        if (onboarded) QVERIFY(served.reachPresale(merchant(admin), Backend::settings(tips, true, "8.25")));
        else served.answerLogin(Backend::login(merchant(admin), Backend::settings(false, true, "8.25")));
        auto* central = new QWidget(&window);
        auto* column = new QVBoxLayout(central);
        hostField = new QLineEdit(central);
        hostField->setObjectName("hostField");
        column->addWidget(hostField);
        Configuration configuration;
        configuration.mode = Mode::prerelease(Mode::PrereleaseEnvironment::staging);
        flow = new TapToPayFlowController(served.store, configuration);
        UI::StyleSheet::apply(flow);
        if (beside) column->addWidget(flow, 1);
        hostButton = new QPushButton("Host", central);
        hostButton->setObjectName("hostButton");
        column->addWidget(hostButton);
        window.setCentralWidget(central);
        window.resize(390, 960);
        window.show();
        QApplication::setActiveWindow(&window);
        QVERIFY(QTest::qWaitForWindowActive(&window));
        if (!beside) {
            auto* root = new UI::ViewController(&window); // what the kit attaches to a host's window
            root->hide();
            root->present(flow);
        }
        settle();
    }

    QStringList shown() const {
        QStringList out;
        for (const auto& c : flow->currentConfigurations()) out << c.description();
        return out;
    }
    bool waitUntil(const std::function<bool()>& condition) {
        return served.waitUntil([&] {
            settle();
            return condition();
        });
    }
    QWidget* focused() const { return QApplication::focusWidget(); }
    // The flow's screen on top: the sheet's over it, if one is presented.
    UI::ViewController* topScreen() const {
        auto* sheet = qobject_cast<UI::NavigationController*>(flow->presentedViewController());
        return (sheet ? sheet : flow)->topViewController();
    }
    // The shown button of that name, and of that text when given.
    QAbstractButton* button(const QString& name, const QString& text = {}) const {
        for (auto* b : window.findChildren<QAbstractButton*>(name))
            if (b->isVisible() && (text.isEmpty() || b->text() == text)) return b;
        return nullptr;
    }
    // A press of the mouse through the window system, as a merchant presses.
    void click(QWidget* widget) {
        QTest::mouseClick(window.windowHandle(), Qt::LeftButton, {}, widget->mapTo(&window, widget->rect().center()));
        settle();
    }
    void typeThroughTheWindow(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        QTest::keyClick(window.windowHandle(), key, modifiers);
        settle();
    }
    QString typedAmount() const { return served.state().paymentAmountInput.formatted; }

    // Charges $10 against a backend that settles the sale; gives the postsale sheet, or null.
    UI::ViewController* chargeToTheSheet() {
        served.answer("POST", "transactions", Backend::envelope(Backend::created()));
        auto settled = Backend::transaction(QStringLiteral("10.00"));
        settled.insert("status", "Settled");
        served.answer("PUT", "transactions/" + Backend::transactionUuid(), Backend::envelope(settled));
        flow->findChild<Screens::PaymentAmountControl*>()->setFocus(Qt::TabFocusReason);
        typeThroughTheWindow(Qt::Key_1);
        typeThroughTheWindow(Qt::Key_0);
        typeThroughTheWindow(Qt::Key_Return);
        waitUntil([&] { return flow->presentedViewController() != nullptr; });
        return flow->presentedViewController();
    }
};

} // namespace

class FlowFocusTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() {
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        // The support centre reads its content from a closed local port, never the built-in host.
        Setting::setOverride(QStringLiteral("support_content_base_url"),
                             QStringLiteral("https://127.0.0.1:%1/").arg(Test::TestServer::closedPort()));
    }

    // Every screen change that hides or disables the control with the keys gives them to the flow's
    // new top screen (its first stop, else the screen), whether the flow is presented or shown
    // beside the host's own controls: the next key typed lands in the flow, never in the host.
    void screenChangesKeepTheKeysInTheFlow_data() {
        QTest::addColumn<bool>("beside");
        QTest::addColumn<QString>("change");
        QTest::addColumn<QString>("after"); // the flow's top screen after it
        const QList<std::pair<const char*, const char*>> changes{
            {"Get Started", "cardEducation"},
            {"Get Started, the keys on the host's button", "cardEducation"},
            {"Next", "phoneEducation"},
            {"Back", "presale"},
            {"alert answered", "presale"},
            {"sheet answered", "presale"},
            {"screen replaced by the state", "transactions"},
            {"bar button disabled", "presale"},
        };
        for (bool beside : {true, false})
            for (const auto& [change, after] : changes)
                QTest::addRow("%s, %s", beside ? "beside" : "presented", change) << beside << change << after;
    }
    void screenChangesKeepTheKeysInTheFlow() {
        QFETCH(bool, beside);
        QFETCH(QString, change);
        QFETCH(QString, after);
        const bool onStart = change.startsWith("Get Started") || change == "Next";
        HostedFlow hosted(beside, !onStart, change == "alert answered");
        QWidget* pressed = nullptr; // pressed with the mouse while it has the keys
        if (change.startsWith("Get Started")) pressed = hosted.button("messagePrimaryAction");
        if (change == "Next") {
            hosted.click(hosted.button("messagePrimaryAction"));
            QVERIFY(hosted.waitUntil([&] { return hosted.shown().last() == "cardEducation"; }));
            pressed = hosted.button("nextButton");
        }
        if (change == "Back") {
            hosted.served.send(Actions::ShowSupport{});
            QVERIFY(hosted.waitUntil([&] { return hosted.shown().last() == "support"; }));
            pressed = hosted.button("navigationBackButton");
        }
        if (change == "alert answered") {
            // The tipping alert's Close.
            QVERIFY(hosted.waitUntil([&] { return hosted.button("alertAction", "Close") != nullptr; }));
            pressed = hosted.button("alertAction", "Close");
        }
        if (change == "sheet answered") {
            QVERIFY(hosted.chargeToTheSheet());
            pressed = hosted.button("dismissPostsaleButton");
        }
        QWidget* holder = pressed; // what has the keys as the screen changes
        if (change == "screen replaced by the state") holder = hosted.flow->findChild<Screens::PaymentAmountControl*>();
        if (change == "bar button disabled") holder = hosted.button("transactionsButton");
        // A host that made the flow with a press of its own button: a kit button takes no keys
        // when pressed.
        if (change.endsWith("host's button")) holder = hosted.hostButton;
        QVERIFY(holder);
        // The merchant presses the host's button beside the flow; the other controls the merchant
        // tabbed to. Over a presented flow the host's code does it: the flow covers the button.
        if (beside && holder == hosted.hostButton) hosted.click(holder);
        else holder->setFocus(Qt::TabFocusReason);
        // A presented flow covers the host's button: the keys stay in the flow.
        if (!beside && holder == hosted.hostButton) QVERIFY(hosted.flow->isAncestorOf(hosted.focused()));
        else QCOMPARE(hosted.focused(), holder);

        if (pressed) hosted.click(pressed);
        if (change == "screen replaced by the state") hosted.served.send(Actions::ShowTransactions{});
        if (change == "bar button disabled") DeviceStatus::shared().reachabilityChanged(DeviceStatus::Connection::none);
        QVERIFY(hosted.waitUntil(
            [&] { return hosted.shown().last() == after && !hosted.flow->presentedViewController(); }));
        settle();

        UI::ViewController* top = hosted.topScreen();
        QWidget* keys = hosted.focused();
        QVERIFY(keys);
        QVERIFY2(keys == top || top->isAncestorOf(keys), qPrintable(keys->objectName()));
        QStringList hostFocused;
        const auto watch =
            QObject::connect(qApp, &QApplication::focusChanged, &hosted.window, [&](QWidget*, QWidget* now) {
                if (now && !hosted.flow->isAncestorOf(now)) hostFocused << now->objectName();
            });
        hosted.typeThroughTheWindow(Qt::Key_7);
        QObject::disconnect(watch);
        QCOMPARE(hosted.window.keysReached, QStringList{});
        QCOMPARE(hostFocused, QStringList{});
        QCOMPARE(hosted.hostField->text(), QString());
        QVERIFY(hosted.flow->isAncestorOf(hosted.focused()));
        if (after == "presale") QCOMPARE(hosted.typedAmount(), QStringLiteral("$7"));
    }

    // A field's own editing keys are the field's, on a platform whose Back includes Backspace too:
    // each input of the kit takes Backspace, Delete, a digit and "." as typed, and nothing goes back.
    void editingKeysStayWithTheField_data() {
        QTest::addColumn<QString>("input");
        QTest::addColumn<QString>("seed"); // typed first; a field's cursor then goes one to the left
        QTest::addColumn<int>("key");
        QTest::addColumn<QString>("after");
        const auto add = [](const char* input, const char* seed, const QStringList& after) {
            const std::pair<const char*, int> keys[] = {
                {"Backspace", Qt::Key_Backspace}, {"Delete", Qt::Key_Delete}, {"7", Qt::Key_7}, {".", Qt::Key_Period}};
            for (int i = 0; i < 4; ++i)
                QTest::addRow("%s, %s", input, keys[i].first) << input << seed << keys[i].second << after[i];
        };
        // The amount has no cursor: Delete takes the last digit as Backspace does.
        add("amount", "12", {"$1", "$1", "$127", "$12.00"});
        add("custom tip", "12", {"$1", "$1", "$127", "$12.00"});
        const QStringList field{"2", "1", "172", "1.2"};
        add("tax rate", "12", field);
        add("receipt", "ab", {"b", "a", "a7b", "a.b"}); // digits alone would read as a phone number
        add("search", "12", field);
        add("cardholderNameField", "12", field);
        add("cardNumberField", "12", field);
        add("securityCodeField", "12", field);
        add("zipCodeField", "12", field);
        add("expirationField", "00", {"0", "0", "07/0", "0.0"}); // a complete month takes a "/"
    }
    void editingKeysStayWithTheField() {
        QVERIFY2(QKeySequence::keyBindings(QKeySequence::Back).contains(QKeySequence(Qt::Key_Backspace)),
                 "the platform's Back must include Backspace here");
        QFETCH(QString, input);
        QFETCH(QString, seed);
        QFETCH(int, key);
        QFETCH(QString, after);
        HostedFlow hosted(false, true, input == "tax rate", input == "custom tip");
        auto& served = hosted.served;
        QWidget* field = nullptr;
        if (input == "amount") field = hosted.flow->findChild<Screens::PaymentAmountControl*>();
        if (input == "custom tip") {
            served.send(Actions::PaymentAmountInput{PaymentAmount::of(Decimal::literal("10"))});
            served.send(Actions::SetTransactionType{TransactionType::tapToPay});
            served.send(Actions::StartTransaction{});
            QVERIFY(hosted.waitUntil([&] { return hosted.button("customTipButton") != nullptr; }));
            hosted.click(hosted.button("customTipButton"));
            field = hosted.flow->findChild<QWidget*>("customTipAmount")->findChild<Screens::PaymentAmountControl*>();
        }
        if (input == "tax rate") {
            served.send(Actions::ShowSettings{});
            QVERIFY(hosted.waitUntil([&] { return hosted.shown().last() == "settings"; }));
            field = hosted.flow->findChild<QLineEdit*>("percentEdit");
        }
        if (input == "receipt") {
            auto payment = Backend::transaction(QStringLiteral("12.60"));
            payment.insert("status", "Refundable");
            served.send(Actions::SelectTransaction{transactionOf(payment)});
            QVERIFY(hosted.waitUntil([&] { return hosted.shown().last() == "transactionDetails"; }));
            field = hosted.flow->findChild<QLineEdit*>("emailOrPhoneField");
        }
        if (input == "search") {
            served.send(Actions::ShowSupport{});
            QVERIFY(hosted.waitUntil([&] { return hosted.shown().last() == "support"; }));
            field = hosted.flow->findChild<QLineEdit*>("searchField");
        }
        if (input.endsWith("Field")) {
            served.send(Actions::PaymentAmountInput{PaymentAmount::of(Decimal::literal("12"))});
            served.send(Actions::SetTransactionType{TransactionType::manualCardEntry});
            served.send(Actions::StartTransaction{});
            QVERIFY(hosted.waitUntil([&] { return hosted.shown().last() == "manualCardEntry"; }));
            field = hosted.flow->findChild<QLineEdit*>(input);
        }
        QVERIFY(field && field->isVisible());
        field->setFocus(Qt::TabFocusReason);
        settle();
        QCOMPARE(hosted.focused(), field);
        const auto content = [&] {
            auto* edit = qobject_cast<QLineEdit*>(field);
            return edit ? edit->text() : qobject_cast<Screens::PaymentAmountControl*>(field)->amountState().formatted;
        };
        const QStringList screens = hosted.shown();
        for (QChar c : seed) {
            QTest::keyClick(hosted.window.windowHandle(), c.toLatin1());
            settle();
        }
        if (qobject_cast<QLineEdit*>(field)) hosted.typeThroughTheWindow(Qt::Key_Left);
        QCOMPARE(content(), qobject_cast<QLineEdit*>(field) ? seed : "$" + seed);

        hosted.typeThroughTheWindow(Qt::Key(key));
        QCOMPARE(content(), after);
        QCOMPARE(hosted.shown(), screens);
        QCOMPARE(hosted.focused(), field);
        QCOMPARE(hosted.window.keysReached, QStringList{});
    }

    // The back keys still go back where the keys are not in a field: Backspace (Back here) and
    // Alt+Left on a button; Alt+Left, which no field edits with, from a field too.
    void backKeysGoBackOutsideAField_data() {
        QTest::addColumn<QString>("place");
        QTest::addColumn<QString>("control");
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        for (const auto& [name, key, modifiers] : {std::tuple{"Backspace", Qt::Key_Backspace, Qt::NoModifier},
                                                   {"Alt+Left", Qt::Key_Left, Qt::AltModifier}}) {
            QTest::addRow("card form's Back, %s", name) << "manualCardEntry"
                                                        << "navigationBackButton" << int(key) << int(modifiers);
            QTest::addRow("Payment Details' refund button, %s", name)
                << "transactionDetails"
                << "refundPaymentButton" << int(key) << int(modifiers);
        }
        QTest::newRow("card form's name, Alt+Left")
            << "manualCardEntry"
            << "cardholderNameField" << int(Qt::Key_Left) << int(Qt::AltModifier);
    }
    void backKeysGoBackOutsideAField() {
        QFETCH(QString, place);
        QFETCH(QString, control);
        QFETCH(int, key);
        QFETCH(int, modifiers);
        HostedFlow hosted(false, true);
        auto& served = hosted.served;
        if (place == "manualCardEntry") {
            served.send(Actions::PaymentAmountInput{PaymentAmount::of(Decimal::literal("12"))});
            served.send(Actions::SetTransactionType{TransactionType::manualCardEntry});
            served.send(Actions::StartTransaction{});
            QVERIFY(hosted.waitUntil([&] { return hosted.shown().last() == "manualCardEntry"; }));
        } else {
            served.answer("GET", "transactions", Backend::envelope(QJsonArray{}));
            served.send(Actions::ShowTransactions{});
            auto payment = Backend::transaction(QStringLiteral("12.60"));
            payment.insert("status", "Refundable");
            served.send(Actions::SelectTransaction{transactionOf(payment)});
            QVERIFY(hosted.waitUntil([&] { return hosted.shown().last() == "transactionDetails"; }));
        }
        QAbstractButton* button = hosted.button(control);
        QWidget* keys = button ? static_cast<QWidget*>(button) : hosted.flow->findChild<QLineEdit*>(control);
        QVERIFY(keys);
        keys->setFocus(Qt::TabFocusReason);
        QCOMPARE(hosted.focused(), keys);
        QStringList back = hosted.shown();
        back.removeLast();
        hosted.typeThroughTheWindow(Qt::Key(key), Qt::KeyboardModifiers(modifiers));
        QVERIFY(hosted.waitUntil([&] { return hosted.shown() == back; }));
        QCOMPARE(hosted.window.keysReached, QStringList{});
    }

    // The merchant's own Tab past the last stop of a flow shown beside the host's controls goes on
    // to the host's next control, as Tab does among the host's own.
    void tabLeavesAFlowShownBesideTheHost() {
        HostedFlow hosted(true, false);
        auto* getStarted = hosted.button("messagePrimaryAction");
        getStarted->setFocus(Qt::TabFocusReason);
        for (int i = 0; i < 4 && hosted.flow->isAncestorOf(hosted.focused()); ++i)
            hosted.typeThroughTheWindow(Qt::Key_Tab);
        QCOMPARE(hosted.focused(), hosted.hostButton);
    }
};

QTEST_MAIN(FlowFocusTest)
#include "FlowFocusTest.moc"
