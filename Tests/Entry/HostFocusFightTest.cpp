#include <QLineEdit>
#include <QPointer>
#include <QTemporaryDir>
#include <QtTest>

#include <Quillmark/QM.h>

#include "Architecture/TapToPay/TapToPayAction.h"
#include "CannedKit.h"
#include "Core/Defaults.h"
#include "Harness/EventTimeout.h"
#include "KeyedHost.h"
#include "Screens/TapToPay/TapToPayFlowController.h"

using namespace QM;
using namespace QM::Screens;
using EntryTest::activate;
using EntryTest::cannedConfiguration;
using EntryTest::settle;
using Host = EntryTest::KeyedHost;
using Kind = Navigation::Configuration::Kind;

class HostFocusFightTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { EntryTest::setUpKit(settings_.path()); }

    // A host whose own code keeps its barcode field focused: whenever the focus leaves it in its
    // window, it puts it back (bounded, so a fight without end fails rather than overflow the stack).
    void hostGuardFightsTheKit_data() {
        QTest::addColumn<bool>("beside");
        QTest::newRow("presented") << false;
        QTest::newRow("beside") << true;
    }
    void hostGuardFightsTheKit() {
        QFETCH(bool, beside);
        Host host;
        std::unique_ptr<QWidget> besideFlow;
        Core::Defaults defaults = Core::Defaults::standard();
        defaults.setPreviouslyLaunched(true);
        defaults.setPreviouslyOnboarded(true);
        defaults.setHasShownTipsAlert(true);
        QVERIFY(activate(&host.window));
        if (beside) {
            besideFlow.reset(makeTapToPayController("SUB-KEY", cannedConfiguration(), Host::loginProvider(),
                                                    std::nullopt, host.completion()));
            host.window.centralWidget()->layout()->addWidget(besideFlow.get());
        } else {
            startTapToPay("SUB-KEY", cannedConfiguration(), Host::loginProvider(), host.completion());
        }
        settle();
        QPointer<TapToPayFlowController> flow = TapToPayFlowController::activeInstance();
        QVERIFY(flow);
        if (beside) flow->setFocus(Qt::OtherFocusReason);
        QVERIFY(QTest::qWaitFor([&] { return flow->currentConfigurations().last().kind == Kind::presale; },
                                Test::eventTimeoutMs));
        settle();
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
        QObject::disconnect(conn);
        if (beside) besideFlow.reset();
        else stop();
        (void)QTest::qWaitFor([] { return !TapToPayFlowController::activeInstance(); }, Test::eventTimeoutMs);
        QVERIFY2(refocused < bound, "endless focus ping-pong between the kit and the host's focus guard");
    }

    // Beside the host's controls, the kit moves on to the next screen while the merchant's keys
    // are on the amount: Qt moves the keys along the window's chain as the amount hides.
    void screenChangeBeside() {
        Host host;
        std::unique_ptr<QWidget> besideFlow;
        Core::Defaults defaults = Core::Defaults::standard();
        defaults.setPreviouslyLaunched(true);
        defaults.setPreviouslyOnboarded(true);
        defaults.setHasShownTipsAlert(true);
        QVERIFY(activate(&host.window));
        besideFlow.reset(makeTapToPayController("SUB-KEY", cannedConfiguration(), Host::loginProvider(), std::nullopt,
                                                host.completion()));
        host.window.centralWidget()->layout()->addWidget(besideFlow.get());
        settle();
        QPointer<TapToPayFlowController> flow = TapToPayFlowController::activeInstance();
        QVERIFY(flow);
        flow->setFocus(Qt::OtherFocusReason);
        QVERIFY(QTest::qWaitFor([&] { return flow->currentConfigurations().last().kind == Kind::presale; },
                                Test::eventTimeoutMs));
        settle();
        host.type(Qt::Key_1);
        flow->store()->send(TapToPay::Actions::SetTransactionType{TapToPay::TransactionType::manualCardEntry});
        flow->store()->send(TapToPay::Actions::SetTipAmount{TipAmount::none()});
        QVERIFY(QTest::qWaitFor([&] { return flow->currentConfigurations().last().kind == Kind::manualCardEntry; },
                                Test::eventTimeoutMs));
        settle();
        settle();
        host.type(Qt::Key_7);
        host.type(Qt::Key_Space);
        const bool leaked = !host.edit->text().isEmpty() || !host.ran.isEmpty();
        besideFlow.reset();
        QVERIFY2(!leaked, "a key reached the host");
    }

    // Beside the host's controls: the host ends its payment panel as its own field loses the keys,
    // and its code focuses that field while the merchant types in the flow.
    void hostDeletesFlowOnFocusOut() {
        Host host;
        std::unique_ptr<QWidget> besideFlow;
        Core::Defaults defaults = Core::Defaults::standard();
        defaults.setPreviouslyLaunched(true);
        defaults.setPreviouslyOnboarded(true);
        defaults.setHasShownTipsAlert(true);
        QVERIFY(activate(&host.window));
        besideFlow.reset(makeTapToPayController("SUB-KEY", cannedConfiguration(), Host::loginProvider(), std::nullopt,
                                                host.completion()));
        host.window.centralWidget()->layout()->addWidget(besideFlow.get());
        settle();
        QPointer<TapToPayFlowController> flow = TapToPayFlowController::activeInstance();
        QVERIFY(flow);
        flow->setFocus(Qt::OtherFocusReason);
        QVERIFY(QTest::qWaitFor([&] { return flow->currentConfigurations().last().kind == Kind::presale; },
                                Test::eventTimeoutMs));
        settle();
        struct OnFocusOut : QObject {
            std::function<void()> f;
            bool eventFilter(QObject*, QEvent* e) override {
                if (e->type() == QEvent::FocusOut && f) std::exchange(f, nullptr)();
                return false;
            }
        } filter;
        filter.f = [&] { besideFlow.reset(); };
        host.edit->installEventFilter(&filter);
        host.edit->setFocus();
        settle();
        QVERIFY(!besideFlow);
        QVERIFY(QTest::qWaitFor([&] { return !flow; }, Test::eventTimeoutMs));
    }

private:
    QTemporaryDir settings_;
};

QTEST_MAIN(HostFocusFightTest)
#include "HostFocusFightTest.moc"
