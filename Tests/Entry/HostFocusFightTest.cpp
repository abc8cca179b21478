#include <QAbstractButton>
#include <QAction>
#include <QInputMethodQueryEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QTemporaryDir>
#include <QtTest>

#include "ShownFlow.h"

using namespace QM;
using namespace QM::Screens;
using EntryTest::settle;
using Kind = Navigation::Configuration::Kind;
using Shown = EntryTest::ShownFlow;

namespace {

// Host code that puts the keys back on `control` whenever they leave it in its window; bounded, so
// that a fight without end fails rather than overflow the stack.
struct Fighter {
    static constexpr int bound = 50;
    QWidget* control;
    int refocused = 0;
    QMetaObject::Connection watch;

    explicit Fighter(QWidget* fought) : control(fought) {
        watch = QObject::connect(qApp, &QApplication::focusChanged, control, [this](QWidget*, QWidget* now) {
            if (!now || now == control || now->window() != control->window() || refocused >= bound) return;
            ++refocused;
            control->setFocus();
        });
        control->setFocus();
        settle();
    }
    ~Fighter() { QObject::disconnect(watch); }
    bool endless() const { return refocused >= bound; }
};

} // namespace

class HostFocusFightTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { EntryTest::setUpKit(settings_.path()); }

    // A host whose own code keeps its barcode field (or its notes) focused: whenever the focus
    // leaves it in its window, it puts it back (bounded, so a fight without end fails rather than
    // overflow the stack). The control keeps the focus, the merchant's keys go on to the flow's
    // control, and no shortcut of the host's runs; beside the flow, the merchant's press on the
    // host's control (on a text area, the press lands on its page) makes the keys the merchant's there.
    void hostGuardFightsTheKit_data() {
        QTest::addColumn<bool>("beside");
        QTest::addColumn<QString>("screen");
        QTest::addColumn<bool>("textArea");
        for (const bool beside : {false, true})
            for (const char* screen : {"amount", "cardNumberField"})
                QTest::addRow("%s, %s", beside ? "beside" : "presented", screen) << beside << QString(screen) << false;
        QTest::newRow("beside, amount, text area") << true << QStringLiteral("amount") << true;
    }
    void hostGuardFightsTheKit() {
        QFETCH(bool, beside);
        QFETCH(QString, screen);
        QFETCH(bool, textArea);
        Shown shown;
        EntryTest::KeyedHost& host = shown.host;
        QWidget* fought = host.edit;
        std::function<QString()> hostText = [&] { return host.edit->text(); };
        if (textArea) {
            auto* notes = new QPlainTextEdit(host.window.centralWidget());
            host.window.centralWidget()->layout()->addWidget(notes);
            fought = notes;
            hostText = [notes] { return notes->toPlainText(); };
        }
        QVERIFY(shown.show(beside, screen));
        auto fight = std::make_unique<Fighter>(fought);
        for (const Qt::Key key : {Qt::Key_2, Qt::Key_3, Qt::Key_S, Qt::Key_Space}) host.type(key);
        host.type(Qt::Key_Q, Qt::ControlModifier);
        const QString typed = shown.typed(), typedInHost = hostText();
        QString pressedHostText; // beside, what the merchant types after pressing the host's control
        if (beside) {
            host.press(fought);
            host.type(Qt::Key_9);
            pressedHostText = hostText();
        }
        const bool endless = fight->endless();
        fight.reset();
        const QStringList ran = host.ran;
        shown.end();
        (void)QTest::qWaitFor([] { return !TapToPayFlowController::activeInstance(); }, Test::eventTimeoutMs);
        QVERIFY2(!endless, "endless focus ping-pong between the kit and the host's focus guard");
        QCOMPARE(typed, QStringLiteral("123"));
        QCOMPARE(typedInHost, QString());
        QCOMPARE(pressedHostText, beside ? QStringLiteral("9") : QString());
        QCOMPARE(ran.join(","), QString());
    }

    // The merchant's press on a card field makes it the one the keys go to, though the host's code
    // takes Qt's focus straight back to its own field: the digits land in the pressed field, which
    // shows a ring meanwhile, and none in the name the keys had before, nor in the host's field.
    void aPressedCardFieldTakesTheKeysFromAFightingHost_data() {
        QTest::addColumn<bool>("beside");
        QTest::addColumn<QString>("field");
        for (const bool beside : {false, true})
            for (const char* field : {"cardNumberField", "expirationField", "zipCodeField"})
                QTest::addRow("%s, %s", beside ? "beside" : "presented", field) << beside << QString(field);
    }
    void aPressedCardFieldTakesTheKeysFromAFightingHost() {
        QFETCH(bool, beside);
        QFETCH(QString, field);
        Shown shown;
        QVERIFY(shown.show(beside, "cardholderNameField"));
        auto* pressed = shown.flow->findChild<QLineEdit*>(field);
        auto* name = shown.flow->findChild<QLineEdit*>("cardholderNameField");
        QVERIFY(pressed && name);
        const QString named = name->text();
        bool hostHeldTheFocus = false, ringShown = false;
        QString typed;
        {
            const Fighter fight(shown.host.edit);
            shown.host.press(pressed);
            hostHeldTheFocus = QApplication::focusWidget() == shown.host.edit;
            auto* ring = pressed->findChild<QWidget*>("keysRing");
            ringShown = ring && ring->isVisible();
            for (const Qt::Key key : {Qt::Key_1, Qt::Key_2, Qt::Key_S}) shown.host.type(key);
            shown.host.type(Qt::Key_Q, Qt::ControlModifier);
            typed = EntryTest::digitsOf(pressed->text());
        }
        const QStringList ran = shown.host.ran;
        const QString hostText = shown.host.edit->text(), nameAfter = name->text();
        shown.end();
        (void)QTest::qWaitFor([] { return !TapToPayFlowController::activeInstance(); }, Test::eventTimeoutMs);
        QVERIFY(hostHeldTheFocus);
        QCOMPARE(typed, QStringLiteral("12"));
        QCOMPARE(nameAfter, named);
        QCOMPARE(hostText, QString());
        QCOMPARE(ran.join(","), QString());
        QVERIFY2(ringShown, "the pressed field does not show that the keys go to it");
    }

    // The flow's own keys act while the host holds the focus on its field: Return presses the
    // focused kit button, and the kit's back shortcut goes back; no shortcut of the host's runs.
    void theFlowsKeysActWhileTheHostHoldsTheFocus_data() {
        QTest::addColumn<bool>("beside");
        QTest::addColumn<QString>("key");
        QTest::newRow("presented, Return on Get Started") << false << QStringLiteral("Return");
        for (const bool beside : {false, true})
            QTest::addRow("%s, back from the card form", beside ? "beside" : "presented")
                << beside << QStringLiteral("back");
    }
    void theFlowsKeysActWhileTheHostHoldsTheFocus() {
        QFETCH(bool, beside);
        QFETCH(QString, key);
        Shown shown;
        QVERIFY(shown.show(beside, key == "Return" ? "start" : "cardNumberField"));
        QPointer<QAbstractButton> button = qobject_cast<QAbstractButton*>(QApplication::focusWidget());
        int clicks = 0;
        if (key == "Return") {
            QVERIFY(button);
            QObject::connect(button, &QAbstractButton::clicked, &shown.host.window, [&] { ++clicks; });
        }
        {
            const Fighter fight(shown.host.edit);
            QCOMPARE(QApplication::focusWidget(), shown.host.edit);
            if (key == "Return") shown.host.type(Qt::Key_Return);
            else shown.host.type(Qt::Key_Left, Qt::AltModifier);
        }
        const bool wentBack = key != "back" || QTest::qWaitFor([&] { return shown.shown() != Kind::manualCardEntry; },
                                                               Test::eventTimeoutMs);
        const QStringList ran = shown.host.ran;
        const QString hostText = shown.host.edit->text();
        shown.end();
        (void)QTest::qWaitFor([] { return !TapToPayFlowController::activeInstance(); }, Test::eventTimeoutMs);
        QCOMPARE(ran.join(","), QString());
        QCOMPARE(hostText, QString());
        if (key == "Return") QCOMPARE(clicks, 1);
        QVERIFY2(wentBack, "the kit's back shortcut did not run");
    }

    // Tab typed on the control the host holds the focus on moves the flow's keys along the flow's
    // own controls, never onto a control of the host's.
    void tabMovesAlongTheFlowWhileTheHostHoldsTheFocus_data() {
        QTest::addColumn<bool>("beside");
        QTest::addColumn<int>("key");
        for (const bool beside : {false, true}) {
            QTest::addRow("%s, Tab", beside ? "beside" : "presented") << beside << int(Qt::Key_Tab);
            QTest::addRow("%s, Backtab", beside ? "beside" : "presented") << beside << int(Qt::Key_Backtab);
        }
    }
    void tabMovesAlongTheFlowWhileTheHostHoldsTheFocus() {
        QFETCH(bool, beside);
        QFETCH(int, key);
        Shown shown;
        QVERIFY(shown.show(beside, "cardNumberField"));
        QStringList hostFocused;
        QList<QWidget*> flowFocus{shown.flow->focusWidget()};
        {
            const Fighter fight(shown.host.edit);
            QCOMPARE(QApplication::focusWidget(), shown.host.edit);
            const auto watch =
                QObject::connect(qApp, &QApplication::focusChanged, &shown.host.window, [&](QWidget*, QWidget* now) {
                    if (now && now != shown.host.edit && !shown.flow->isAncestorOf(now))
                        hostFocused << now->objectName();
                });
            for (int i = 0; i < 2; ++i) {
                shown.host.type(Qt::Key(key));
                flowFocus << shown.flow->focusWidget();
            }
            QObject::disconnect(watch);
        }
        shown.end();
        (void)QTest::qWaitFor([] { return !TapToPayFlowController::activeInstance(); }, Test::eventTimeoutMs);
        QCOMPARE(hostFocused.join(","), QString());
        QVERIFY(flowFocus[1] != flowFocus[0] && flowFocus[2] != flowFocus[1]);
    }

    // The second key of a host's two-key shortcut, its first typed before the flow came, ends no
    // sequence of the host's while the host holds the focus under the flow.
    void aHostSequenceDoesNotEndWhileTheHostHoldsTheFocus() {
        Shown shown;
        QStringList sequences;
        auto* action = new QAction(&shown.host.window);
        action->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_K, Qt::CTRL | Qt::Key_D));
        action->setShortcutContext(Qt::ApplicationShortcut);
        QObject::connect(action, &QAction::triggered, &shown.host.window, [&] { sequences << "Ctrl+K, Ctrl+D"; });
        shown.host.window.addAction(action);
        QVERIFY(EntryTest::activate(&shown.host.window));
        shown.host.edit->setFocus();
        shown.host.type(Qt::Key_K, Qt::ControlModifier);
        QVERIFY(shown.show(false, "start"));
        {
            const Fighter fight(shown.host.edit);
            QCOMPARE(QApplication::focusWidget(), shown.host.edit);
            shown.host.type(Qt::Key_D, Qt::ControlModifier);
        }
        shown.end();
        (void)QTest::qWaitFor([] { return !TapToPayFlowController::activeInstance(); }, Test::eventTimeoutMs);
        QCOMPARE(sequences.join(","), QString());
    }

    // Beside the host's controls, the kit moves on to the next screen while the merchant's keys
    // are on the amount: Qt moves the keys along the window's chain as the amount hides.
    void screenChangeBeside() {
        Shown shown;
        QVERIFY(shown.show(true, "amount"));
        EntryTest::KeyedHost& host = shown.host;
        TapToPayFlowController* flow = shown.flow;
        flow->store()->send(TapToPay::Actions::SetTransactionType{TapToPay::TransactionType::manualCardEntry});
        flow->store()->send(TapToPay::Actions::SetTipAmount{TipAmount::none()});
        QVERIFY(QTest::qWaitFor([&] { return shown.shown() == Kind::manualCardEntry; }, Test::eventTimeoutMs));
        settle();
        settle();
        host.type(Qt::Key_7);
        host.type(Qt::Key_Space);
        const bool leaked = !host.edit->text().isEmpty() || !host.ran.isEmpty();
        shown.end();
        QVERIFY2(!leaked, "a key reached the host");
    }

    // Beside the host's controls: the host ends its payment panel as its own field loses the keys,
    // and its code focuses that field while the merchant types in the flow.
    void hostDeletesFlowOnFocusOut() {
        Shown shown;
        QVERIFY(shown.show(true, "amount"));
        struct OnFocusOut : QObject {
            std::function<void()> f;
            bool eventFilter(QObject*, QEvent* e) override {
                if (e->type() == QEvent::FocusOut && f) std::exchange(f, nullptr)();
                return false;
            }
        } filter;
        filter.f = [&] { shown.beside.reset(); };
        shown.host.edit->installEventFilter(&filter);
        shown.host.edit->setFocus();
        settle();
        QVERIFY(!shown.beside);
        QVERIFY(QTest::qWaitFor([&] { return !shown.flow; }, Test::eventTimeoutMs));
    }

    // An input method asks the focused control how to treat the text it composes: while the
    // host's code holds Qt's focus on its field and the keys go to the card number, it is told the
    // card number's hints (sensitive, nothing predicted or learnt), not the host's field's.
    void anInputMethodIsToldTheCardFieldsHints_data() {
        QTest::addColumn<bool>("beside");
        QTest::newRow("presented") << false;
        QTest::newRow("beside") << true;
    }
    void anInputMethodIsToldTheCardFieldsHints() {
        QFETCH(bool, beside);
        Shown shown;
        QVERIFY(shown.show(beside, "cardNumberField"));
        Qt::InputMethodHints hints;
        bool hostHeldTheFocus = false;
        {
            const Fighter fight(shown.host.edit);
            hostHeldTheFocus = QApplication::focusWidget() == shown.host.edit;
            QInputMethodQueryEvent query(Qt::ImHints | Qt::ImEnabled);
            QCoreApplication::sendEvent(QGuiApplication::focusObject(), &query);
            hints = Qt::InputMethodHints(query.value(Qt::ImHints).toInt());
        }
        shown.end();
        (void)QTest::qWaitFor([] { return !TapToPayFlowController::activeInstance(); }, Test::eventTimeoutMs);
        QVERIFY(hostHeldTheFocus);
        QVERIFY2(hints.testFlag(Qt::ImhSensitiveData) && hints.testFlag(Qt::ImhNoPredictiveText),
                 qPrintable(QString::number(int(hints), 16)));
    }

private:
    QTemporaryDir settings_;
};

QTEST_MAIN(HostFocusFightTest)
#include "HostFocusFightTest.moc"
