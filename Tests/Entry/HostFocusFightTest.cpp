#include <QLineEdit>
#include <QPointer>
#include <QTemporaryDir>
#include <QtTest>

#include "ShownFlow.h"

using namespace QM;
using namespace QM::Screens;
using EntryTest::settle;
using Kind = Navigation::Configuration::Kind;
using Shown = EntryTest::ShownFlow;

class HostFocusFightTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { EntryTest::setUpKit(settings_.path()); }

    // A host whose own code keeps its barcode field focused: whenever the focus leaves it in its
    // window, it puts it back (bounded, so a fight without end fails rather than overflow the stack).
    // The field keeps the focus, and the merchant's keys go on to the flow's control.
    void hostGuardFightsTheKit_data() {
        QTest::addColumn<bool>("beside");
        QTest::addColumn<QString>("screen");
        for (const bool beside : {false, true})
            for (const char* screen : {"amount", "cardNumberField"})
                QTest::addRow("%s, %s", beside ? "beside" : "presented", screen) << beside << QString(screen);
    }
    void hostGuardFightsTheKit() {
        QFETCH(bool, beside);
        QFETCH(QString, screen);
        Shown shown;
        QVERIFY(shown.show(beside, screen));
        EntryTest::KeyedHost& host = shown.host;
        int refocused = 0;
        int depth = 0, maxDepth = 0;
        const int bound = 50;
        auto conn = QObject::connect(qApp, &QApplication::focusChanged, &host.window, [&](QWidget*, QWidget* now) {
            if (!now || now == host.edit || now->window() != &host.window) return;
            if (refocused >= bound) return;
            ++refocused;
            ++depth;
            maxDepth = std::max(maxDepth, depth);
            host.edit->setFocus();
            --depth;
        });
        host.edit->setFocus();
        settle();
        for (const Qt::Key key : {Qt::Key_2, Qt::Key_3, Qt::Key_S, Qt::Key_Space}) host.type(key);
        host.type(Qt::Key_Q, Qt::ControlModifier);
        const QString typed = shown.typed(), hostText = host.edit->text();
        QString pressedHostText; // beside, what the merchant types after pressing the host's field
        if (beside) {
            host.press(host.edit);
            host.type(Qt::Key_9);
            pressedHostText = host.edit->text();
        }
        QObject::disconnect(conn);
        const QStringList ran = host.ran;
        shown.end();
        (void)QTest::qWaitFor([] { return !TapToPayFlowController::activeInstance(); }, Test::eventTimeoutMs);
        QVERIFY2(refocused < bound, "endless focus ping-pong between the kit and the host's focus guard");
        QCOMPARE(typed, QStringLiteral("123"));
        QCOMPARE(hostText, QString());
        QCOMPARE(pressedHostText, beside ? QStringLiteral("9") : QString());
        QCOMPARE(ran.join(","), QString());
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

private:
    QTemporaryDir settings_;
};

QTEST_MAIN(HostFocusFightTest)
#include "HostFocusFightTest.moc"
