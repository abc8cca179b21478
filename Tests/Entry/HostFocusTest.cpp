#include <QAbstractButton>
#include <QLineEdit>
#include <QMap>
#include <QPointer>
#include <QTemporaryDir>
#include <QTimer>
#include <QWindow>
#include <QtTest>

#include "ShownFlow.h"

using namespace QM;
using namespace QM::Screens;
using EntryTest::activate;
using EntryTest::settle;
using Host = EntryTest::KeyedHost;
using Kind = Navigation::Configuration::Kind;
using Shown = EntryTest::ShownFlow;

namespace {

// How the host's code moves the focus onto a control of its own while the merchant types in the flow.
enum class Mover {
    fieldFocus,         // its field's setFocus()
    buttonFocus,        // its button's setFocus()
    timer,              // a timer that focuses its field every 200 ms, as a barcode field does
    focusWhileInactive, // its field's setFocus() while the window is not active, then the window is
    tabReason,          // its field's setFocus(Qt::TabFocusReason), as a merchant's Tab would give
    mouseReason,        // its button's setFocus(Qt::MouseFocusReason), as a merchant's press would give
    keyboardGrab,       // its hidden field grabs the keyboard, as a scanner-wedge field may
    noWindowManager,    // its field's setFocus() while another window is active, then the window system hands
                        // the keys to the flow's window with no activation, as on a kiosk desktop
    // The host changes the flow's window; a window manager then activates the window the flow is in.
    movedOut,        // it moves the flow beside its controls into a top-level window of its own
    movedOutAndBack, // it moves the flow so, then back beside its controls
    recreated,       // it makes its window's native window anew
};

} // namespace

Q_DECLARE_METATYPE(Mover)

// Where the merchant's keys go when the host's own code moves the focus onto a control of its own,
// in a real window system.
class HostFocusTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { EntryTest::setUpKit(settings_.path()); }
    void cleanup() {
        (void)QTest::qWaitFor([] { return !TapToPayFlowController::activeInstance(); }, Test::eventTimeoutMs);
    }

    // The host's code puts the focus on its own field or button, once, by a timer, or while its
    // window is not active, grabs the keyboard for a hidden field of its own, or focuses its field
    // while the window system hands the keys to the flow's window with no activation: the keys
    // stay where the merchant had them, over the host's window or beside its controls. Each digit lands in the flow's
    // control, and no key (a digit, the host's shortcuts, Space, Return) acts on the host.
    void keysStayInTheFlowWhateverTheHostFocuses_data() {
        QTest::addColumn<bool>("besideTheHost"); // made and shown by the host beside its controls, else presented
        QTest::addColumn<QString>("screen");
        QTest::addColumn<Mover>("mover");
        const std::pair<const char*, Mover> movers[] = {
            {"field's setFocus()", Mover::fieldFocus}, {"button's setFocus()", Mover::buttonFocus},
            {"focusing timer", Mover::timer},          {"focus while inactive", Mover::focusWhileInactive},
            {"keyboard grab", Mover::keyboardGrab},    {"no window manager", Mover::noWindowManager}};
        // Host code that names the merchant's reasons for its move, on the amount and the card number.
        const std::pair<const char*, Mover> merchantsReasons[] = {{"field's setFocus(Tab)", Mover::tabReason},
                                                                  {"button's setFocus(mouse)", Mover::mouseReason}};
        // A presented flow is the kit's, not the host's to move: only its window changes.
        const std::pair<const char*, Mover> windowChanges[] = {{"moved out", Mover::movedOut},
                                                               {"moved out and back", Mover::movedOutAndBack},
                                                               {"window re-created", Mover::recreated}};
        for (const bool beside : {false, true}) {
            for (const char* screen : {"start", "amount", "cardholderNameField", "cardNumberField", "expirationField",
                                       "securityCodeField", "zipCodeField"})
                for (const auto& [name, mover] : movers)
                    QTest::addRow("%s, %s, %s", beside ? "beside" : "presented", screen, name)
                        << beside << QString(screen) << mover;
            for (const char* screen : {"amount", "cardNumberField"})
                for (const auto& [name, mover] : merchantsReasons)
                    QTest::addRow("%s, %s, %s", beside ? "beside" : "presented", screen, name)
                        << beside << QString(screen) << mover;
            for (const char* screen : {"cardNumberField", "zipCodeField"})
                for (const auto& [name, mover] : windowChanges)
                    if (beside || mover == Mover::recreated)
                        QTest::addRow("%s, %s, %s", beside ? "beside" : "presented", screen, name)
                            << beside << QString(screen) << mover;
        }
    }
    void keysStayInTheFlowWhateverTheHostFocuses() {
        QFETCH(bool, besideTheHost);
        QFETCH(QString, screen);
        QFETCH(Mover, mover);
        Shown shown;
        const auto ended = qScopeGuard([&] { shown.end(); });
        QVERIFY(shown.show(besideTheHost, screen));
        Host& host = shown.host;
        QPointer<QWidget> had = QApplication::focusWidget();
        // The flow's other fields (the card form's name among them), which no key reaches.
        const auto otherFields = [&] {
            QMap<QString, QString> texts;
            for (auto* field : shown.flow->findChildren<QLineEdit*>())
                if (field != shown.typedIn) texts.insert(field->objectName(), field->text());
            return texts;
        };
        const QMap<QString, QString> others = otherFields();

        QLineEdit scanner(host.window.centralWidget()); // hidden, as a scanner-wedge field is
        scanner.hide();
        const auto released = qScopeGuard([&] { scanner.releaseKeyboard(); });
        QTimer timer;
        int focused = 0; // the timer's focus calls
        timer.setInterval(200);
        QObject::connect(&timer, &QTimer::timeout, &host.window, [&] {
            host.edit->setFocus();
            ++focused;
        });
        // Each key comes right after a focus call of the host's.
        const auto nextCall = [&] {
            if (mover != Mover::timer) return true;
            const int before = focused;
            return QTest::qWaitFor([&] { return focused > before; }, Test::eventTimeoutMs);
        };
        switch (mover) {
        case Mover::fieldFocus: host.edit->setFocus(); break;
        case Mover::buttonFocus: host.button->setFocus(); break;
        case Mover::tabReason: host.edit->setFocus(Qt::TabFocusReason); break;
        case Mover::mouseReason: host.button->setFocus(Qt::MouseFocusReason); break;
        case Mover::timer: timer.start(); break;
        case Mover::focusWhileInactive:
            QVERIFY(activate(&host.elsewhere));
            host.edit->setFocus();
            QVERIFY(activate(&host.window));
            break;
        case Mover::keyboardGrab: scanner.grabKeyboard(); break;
        case Mover::noWindowManager:
            // The keys come to the flow's window while another window is the active one.
            QVERIFY(activate(&host.elsewhere));
            host.edit->setFocus();
            break;
        case Mover::movedOut:
        case Mover::movedOutAndBack:
            shown.flow->setParent(nullptr);
            shown.flow->show();
            QVERIFY(activate(shown.flow));
            if (mover == Mover::movedOut) break;
            host.window.centralWidget()->layout()->addWidget(shown.flow);
            shown.flow->show();
            QVERIFY(activate(&host.window));
            break;
        case Mover::recreated: {
            const QPointer<QWindow> before = host.window.windowHandle();
            host.window.recreate();
            QVERIFY(!before && host.window.windowHandle());
            QVERIFY(activate(&host.window));
            break;
        }
        }
        QVERIFY(nextCall());
        settle();
        // As the flow's own window goes, Qt counts the host's focused and takes its activation for
        // none: no control has Qt's focus, and the keys come as with no window manager.
        const bool active = mover != Mover::noWindowManager && mover != Mover::movedOutAndBack;
        if (active) QCOMPARE(QApplication::focusWidget(), had.data());

        for (int i = 0; i < 4; ++i) {
            QVERIFY(nextCall());
            shown.type(Qt::Key_1);
        }
        if (shown.typedIn) QCOMPARE(shown.typed(), QStringLiteral("11111"));
        QCOMPARE(otherFields(), others);
        const std::pair<Qt::Key, Qt::KeyboardModifiers> keys[] = {{Qt::Key_Q, Qt::ControlModifier},
                                                                  {Qt::Key_S, Qt::NoModifier},
                                                                  {Qt::Key_Space, Qt::NoModifier},
                                                                  {Qt::Key_Return, Qt::NoModifier}};
        for (const auto& [key, modifiers] : keys) {
            QVERIFY(nextCall());
            shown.type(key, modifiers);
        }
        QCOMPARE(host.ran, QStringList{});
        QCOMPARE(host.edit->text(), QString());
        QCOMPARE(scanner.text(), QString());
        QCOMPARE(host.window.keysReached, QStringList{});
        if (active) QVERIFY(shown.kitHasTheKeys());
        if (qobject_cast<QAbstractButton*>(had.data())) // Space pressed the button that had the keys: Get Started
            QVERIFY(QTest::qWaitFor([&] { return shown.shown() != Kind::start; }, Test::eventTimeoutMs));
    }

    // A host that moves the flow beside its controls into a window of its own, and leaves its own
    // window active, keeps the keys the window system gives that window. The merchant's press in the
    // flow brings them back, as the window system activates the window pressed: to the field pressed,
    // or, pressed where no control takes the keys, to the field they were in.
    void aPressBringsBackTheKeysOfAFlowTheHostMovedOut_data() {
        QTest::addColumn<QString>("pressed");
        QTest::newRow("on the field") << QStringLiteral("cardNumberField");
        QTest::newRow("on the title") << QStringLiteral("navigationTitle");
    }
    void aPressBringsBackTheKeysOfAFlowTheHostMovedOut() {
        QFETCH(QString, pressed);
        Shown shown;
        const auto ended = qScopeGuard([&] { shown.end(); });
        QVERIFY(shown.show(true, "cardNumberField"));
        Host& host = shown.host;
        auto* name = shown.flow->findChild<QLineEdit*>("cardholderNameField");
        QWidget* target = nullptr;
        for (auto* widget : shown.flow->findChildren<QWidget*>(pressed))
            if (widget->isVisible()) target = widget;
        QVERIFY(name && target);
        shown.flow->setParent(nullptr);
        shown.flow->show();
        QVERIFY(QTest::qWaitForWindowExposed(shown.flow));
        QVERIFY(host.window.isActiveWindow());
        host.type(Qt::Key_5);
        QCOMPARE(host.window.keysReached, QStringList{"5"});

        host.press(target);
        QVERIFY(activate(shown.flow));
        shown.type(Qt::Key_2);
        QCOMPARE(QApplication::focusWidget(), shown.typedIn.data());
        QCOMPARE(shown.typed(), QStringLiteral("12"));
        QCOMPARE(name->text(), QString());
        QCOMPARE(host.edit->text(), QString());
        QCOMPARE(host.ran, QStringList{});
    }

    // Beside the flow, the host's field is the merchant's to press: it takes the keys from the card
    // form, and keeps them as the window goes and becomes active again.
    void theMerchantsPressGivesTheHostsFieldTheKeys() {
        Shown shown;
        const auto ended = qScopeGuard([&] { shown.end(); });
        QVERIFY(shown.show(true, "cardNumberField"));
        Host& host = shown.host;
        host.press(host.edit);
        QCOMPARE(QApplication::focusWidget(), host.edit);
        QVERIFY(activate(&host.elsewhere));
        QVERIFY(activate(&host.window));
        settle();
        QCOMPARE(QApplication::focusWidget(), host.edit);
        host.type(Qt::Key_5);
        QCOMPARE(host.edit->text(), QStringLiteral("5"));
        QCOMPARE(shown.typed(), QStringLiteral("1"));
    }

    // Beside the flow, the merchant's Tab from the flow's last control goes on to the host's
    // controls along the window's chain, as Tab does between any controls.
    void theMerchantsTabGivesTheHostTheKeys() {
        Shown shown;
        const auto ended = qScopeGuard([&] { shown.end(); });
        QVERIFY(shown.show(true, "amount"));
        Host& host = shown.host;
        for (int i = 0; i < 30 && shown.kitHasTheKeys(); ++i) host.type(Qt::Key_Tab);
        QWidget* reached = QApplication::focusWidget();
        QVERIFY(reached == host.button || reached == host.edit);
        settle();
        QCOMPARE(QApplication::focusWidget(), reached);
    }

    // A release host keeps a second flow: started over the window while the first is beside the
    // host's controls, or made and shown beside it too. The merchant's keys in the second flow
    // are the second flow's: none lands in the first flow's card field.
    void keysTypedInASecondFlowStayInIt_data() {
        QTest::addColumn<bool>("secondBeside");
        QTest::newRow("second presented") << false;
        QTest::newRow("second beside") << true;
    }
    void keysTypedInASecondFlowStayInIt() {
        QFETCH(bool, secondBeside);
        Shown shown;
        const auto ended = qScopeGuard([&] { shown.end(); });
        QVERIFY(shown.show(true, "cardNumberField"));
        QPointer<TapToPayFlowController> first = shown.flow;
        Configuration release = EntryTest::cannedConfiguration();
        release.mode = Mode::release();
        std::unique_ptr<QWidget> made;
        if (secondBeside) {
            made.reset(makeTapToPayController("SUB-KEY", release, Host::loginProvider(), std::nullopt, {}));
            QVERIFY(made);
            shown.host.window.centralWidget()->layout()->addWidget(made.get());
        } else {
            startTapToPay("SUB-KEY", release, Host::loginProvider(), {});
        }
        settle();
        QPointer<TapToPayFlowController> second = TapToPayFlowController::activeInstance();
        QVERIFY(second && second != first);
        QVERIFY(QTest::qWaitFor([&] { return second->currentConfigurations().last().kind == Kind::presale; },
                                Test::eventTimeoutMs));
        settle();
        if (secondBeside) {
            auto* amount = second->findChild<QWidget*>("paymentAmountControl");
            QVERIFY(amount);
            shown.host.press(amount); // the merchant's press in the second flow
        }
        QVERIFY(QApplication::focusWidget() && second->isAncestorOf(QApplication::focusWidget()));
        shown.host.type(Qt::Key_7);
        shown.host.type(Qt::Key_7);
        const QString firstTyped = shown.typed();
        const QString secondAmount = EntryTest::digitsOf(second->store()->state().paymentAmountInput.formatted);
        if (secondBeside) made.reset();
        else stop();
        (void)QTest::qWaitFor([&] { return !second; }, Test::eventTimeoutMs);
        QCOMPARE(firstTyped, QStringLiteral("1"));
        QVERIFY2(secondAmount.contains(QLatin1String("77")), qPrintable(secondAmount));
    }

private:
    QTemporaryDir settings_;
};

QTEST_MAIN(HostFocusTest)
#include "HostFocusTest.moc"
