#include <QAbstractButton>
#include <QLineEdit>
#include <QPointer>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include <Quillmark/QM.h>

#include "Architecture/TapToPay/TapToPayAction.h"
#include "CannedKit.h"
#include "Core/Defaults.h"
#include "Harness/EventTimeout.h"
#include "KeyedHost.h"
#include "Screens/ManualCardEntry/ManualCardEntryScreen.h"
#include "Screens/TapToPay/TapToPayFlowController.h"

using namespace QM;
using namespace QM::Screens;
using EntryTest::activate;
using EntryTest::cannedConfiguration;
using EntryTest::settle;
using Host = EntryTest::KeyedHost;
using Kind = Navigation::Configuration::Kind;

namespace {

// How the host's code moves the focus onto a control of its own while the merchant types in the flow.
enum class Mover {
    fieldFocus,         // its field's setFocus()
    buttonFocus,        // its button's setFocus()
    timer,              // a timer that focuses its field every 200 ms, as a barcode field does
    focusWhileInactive, // its field's setFocus() while the window is not active, then the window is
};

QString digitsOf(const QString& text) {
    QString digits;
    for (const QChar c : text)
        if (c.isDigit()) digits.append(c);
    return digits;
}

// The flow over the host's window, or beside the host's controls, on the screen a row names: the
// start screen, the amount, or one of the card form's fields with "1" typed in it.
struct Shown {
    Host host;
    std::unique_ptr<QWidget> beside;
    QPointer<TapToPayFlowController> flow;
    QPointer<QWidget> typedIn; // the flow's control the merchant types in

    Kind shown() const { return flow ? flow->currentConfigurations().last().kind : Kind::loading; }
    bool kitHasTheKeys() const {
        QWidget* focused = QApplication::focusWidget();
        if (!flow || !focused) return false;
        if (flow->isAncestorOf(focused)) return true;
        for (auto* sheet : flow->presentedOver())
            if (sheet->isAncestorOf(focused)) return true;
        return false;
    }
    // What the merchant's typing put in the control: the amount's or the field's digits.
    QString typed() const {
        if (auto* field = qobject_cast<QLineEdit*>(typedIn.data())) return digitsOf(field->text());
        return flow ? digitsOf(flow->store()->state().paymentAmountInput.formatted) : QString();
    }

    // Shows the flow and brings it to `screen`; false when it never came there.
    bool show(bool besideTheHost, const QString& screen) {
        const bool start = screen == "start";
        Core::Defaults defaults = Core::Defaults::standard();
        defaults.setPreviouslyLaunched(!start);
        defaults.setPreviouslyOnboarded(!start);
        defaults.setHasShownTipsAlert(true); // no notice over the amount
        if (!activate(&host.window)) return false;
        if (besideTheHost) {
            beside.reset(makeTapToPayController("SUB-KEY", cannedConfiguration(), Host::loginProvider(), std::nullopt,
                                                host.completion()));
            if (!beside) return false;
            host.window.centralWidget()->layout()->addWidget(beside.get());
        } else {
            startTapToPay("SUB-KEY", cannedConfiguration(), Host::loginProvider(), host.completion());
        }
        settle();
        flow = TapToPayFlowController::activeInstance();
        if (!flow) return false;
        if (besideTheHost) flow->setFocus(Qt::OtherFocusReason); // the host hands the merchant's keys to the flow
        if (!QTest::qWaitFor([&] { return shown() == (start ? Kind::start : Kind::presale); }, Test::eventTimeoutMs))
            return false;
        settle();
        if (start) return kitHasTheKeys();
        host.type(Qt::Key_1);
        if (screen == "amount") {
            typedIn = QApplication::focusWidget();
            return typed() == "1";
        }
        // What the Manual Card Entry button sends, and no tip chosen on the tips screen.
        flow->store()->send(TapToPay::Actions::SetTransactionType{TapToPay::TransactionType::manualCardEntry});
        flow->store()->send(TapToPay::Actions::SetTipAmount{TipAmount::none()});
        if (!QTest::qWaitFor([&] { return shown() == Kind::manualCardEntry; }, Test::eventTimeoutMs)) return false;
        settle();
        auto* field = flow->findChild<QLineEdit*>(screen);
        if (!field) return false;
        QTest::mouseClick(field, Qt::LeftButton); // the merchant's press
        settle();
        host.type(Qt::Key_1);
        typedIn = field;
        return QApplication::focusWidget() == field && typed() == "1";
    }
    void end() {
        if (beside) beside.reset();
        else stop();
    }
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
    // window is not active: the keys stay where the merchant had them, over the host's window or
    // beside its controls. Each digit lands in the flow's control, and no key (a digit, the host's
    // shortcuts, Space, Return) acts on the host.
    void keysStayInTheFlowWhateverTheHostFocuses_data() {
        QTest::addColumn<bool>("besideTheHost"); // made and shown by the host beside its controls, else presented
        QTest::addColumn<QString>("screen");
        QTest::addColumn<Mover>("mover");
        const std::pair<const char*, Mover> movers[] = {{"field's setFocus()", Mover::fieldFocus},
                                                        {"button's setFocus()", Mover::buttonFocus},
                                                        {"focusing timer", Mover::timer},
                                                        {"focus while inactive", Mover::focusWhileInactive}};
        for (const bool beside : {false, true})
            for (const char* screen : {"start", "amount", "cardholderNameField", "cardNumberField", "expirationField",
                                       "securityCodeField", "zipCodeField"})
                for (const auto& [name, mover] : movers)
                    QTest::addRow("%s, %s, %s", beside ? "beside" : "presented", screen, name)
                        << beside << QString(screen) << mover;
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
        case Mover::timer: timer.start(); break;
        case Mover::focusWhileInactive:
            QVERIFY(activate(&host.elsewhere));
            host.edit->setFocus();
            QVERIFY(activate(&host.window));
            break;
        }
        QVERIFY(nextCall());
        settle();
        QCOMPARE(QApplication::focusWidget(), had.data());

        for (int i = 0; i < 4; ++i) {
            QVERIFY(nextCall());
            host.type(Qt::Key_1);
        }
        if (shown.typedIn) QCOMPARE(shown.typed(), QStringLiteral("11111"));
        const std::pair<Qt::Key, Qt::KeyboardModifiers> keys[] = {{Qt::Key_Q, Qt::ControlModifier},
                                                                  {Qt::Key_S, Qt::NoModifier},
                                                                  {Qt::Key_Space, Qt::NoModifier},
                                                                  {Qt::Key_Return, Qt::NoModifier}};
        for (const auto& [key, modifiers] : keys) {
            QVERIFY(nextCall());
            host.type(key, modifiers);
        }
        QCOMPARE(host.ran, QStringList{});
        QCOMPARE(host.edit->text(), QString());
        QCOMPARE(host.window.keysReached, QStringList{});
        QVERIFY(shown.kitHasTheKeys());
        if (qobject_cast<QAbstractButton*>(had.data())) // Space pressed the button that had the keys: Get Started
            QVERIFY(QTest::qWaitFor([&] { return shown.shown() != Kind::start; }, Test::eventTimeoutMs));
    }

    // Beside the flow, the host's field is the merchant's to press: it takes the keys from the card
    // form, and keeps them as the window goes and becomes active again.
    void theMerchantsPressGivesTheHostsFieldTheKeys() {
        Shown shown;
        const auto ended = qScopeGuard([&] { shown.end(); });
        QVERIFY(shown.show(true, "cardNumberField"));
        Host& host = shown.host;
        QTest::mouseClick(host.edit, Qt::LeftButton);
        settle();
        QCOMPARE(QApplication::focusWidget(), host.edit);
        QVERIFY(activate(&host.elsewhere));
        QVERIFY(activate(&host.window));
        settle();
        QCOMPARE(QApplication::focusWidget(), host.edit);
        host.type(Qt::Key_5);
        QCOMPARE(host.edit->text(), QStringLiteral("5"));
        QCOMPARE(shown.typed(), QStringLiteral("1"));
    }

private:
    QTemporaryDir settings_;
};

QTEST_MAIN(HostFocusTest)
#include "HostFocusTest.moc"
