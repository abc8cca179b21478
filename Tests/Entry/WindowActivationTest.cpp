#include <QPointer>
#include <QPushButton>
#include <QSettings>
#include <QTemporaryDir>
#include <QtTest>

#include <Quillmark/QM.h>

#include "Core/Defaults.h"
#include "Core/Setting.h"
#include "CannedKit.h"
#include "KeyedHost.h"
#include "ShownFlow.h"
#include "Harness/EventTimeout.h"
#include "Harness/TestServer.h"
#include "Platform/Device/DeviceInfo.h"
#include "Screens/TapToPay/TapToPayFlowController.h"
#include "UI/ViewController.h"

using namespace QM;
using namespace QM::Screens;
using EntryTest::cannedConfiguration;

using Host = EntryTest::KeyedHost;
using EntryTest::activate;
using EntryTest::settle;

// Keys typed into a flow whose window becomes active while or after it shows: a real window
// system's activation, which the offscreen platform does not run as a desktop does.
class WindowActivationTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { EntryTest::setUpKit(settings_.path()); }
    void cleanup() {
        if (QTest::currentTestFailed()) stop();
        (void)QTest::qWaitFor([] { return !TapToPayFlowController::activeInstance(); }, Test::eventTimeoutMs);
    }

    // Whenever the host's window becomes active, before the flow shows or after it (a flow started
    // while the app was in the background), the merchant's keys go to the flow's top screen: never
    // to the host's control under or beside it, nor to a shortcut of the host's.
    void keysGoToTheFlowWhenItsWindowBecomesActive_data() {
        QTest::addColumn<bool>("made");   // made and shown by the host beside its button, else started
        QTest::addColumn<bool>("before"); // the host's window active before the flow shows, else after
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        // The host puts the keys on its own button under a presented flow while its window is not active.
        QTest::addColumn<bool>("hostFocusesUnder");
        const std::tuple<const char*, Qt::Key, Qt::KeyboardModifiers> keys[] = {
            {"Space", Qt::Key_Space, Qt::NoModifier},
            {"Return", Qt::Key_Return, Qt::NoModifier},
            {"S", Qt::Key_S, Qt::NoModifier},
            {"Ctrl+Q", Qt::Key_Q, Qt::ControlModifier}};
        for (const bool made : {false, true})
            for (const bool before : {true, false})
                for (const auto& [name, key, modifiers] : keys)
                    QTest::addRow("%s, active %s it shows, %s", made ? "made, beside" : "started, presented",
                                  before ? "before" : "after", name)
                        << made << before << int(key) << int(modifiers) << false;
        for (const auto& [name, key, modifiers] : keys)
            QTest::addRow("started, presented, host focuses under it, active after it shows, %s", name)
                << false << false << int(key) << int(modifiers) << true;
    }
    void keysGoToTheFlowWhenItsWindowBecomesActive() {
        QFETCH(bool, made);
        QFETCH(bool, before);
        QFETCH(int, key);
        QFETCH(int, modifiers);
        QFETCH(bool, hostFocusesUnder);
        Host host;
        QVERIFY(activate(before ? static_cast<QWidget*>(&host.window) : &host.elsewhere));
        host.button->setFocus(Qt::OtherFocusReason); // where the keys were before the flow came
        std::unique_ptr<QWidget> besideTheHost;
        if (made) {
            besideTheHost.reset(makeTapToPayController("SUB-KEY", cannedConfiguration(), Host::loginProvider(),
                                                       std::nullopt, host.completion()));
            QVERIFY(besideTheHost);
            host.window.centralWidget()->layout()->addWidget(besideTheHost.get());
        } else {
            startTapToPay("SUB-KEY", cannedConfiguration(), Host::loginProvider(), host.completion());
        }
        settle();
        QPointer<TapToPayFlowController> flow = TapToPayFlowController::activeInstance();
        QVERIFY(flow && flow->isVisible());
        if (made) flow->setFocus(Qt::OtherFocusReason); // the host hands the merchant's keys to the flow it shows
        const auto ended = qScopeGuard([&] {
            if (made) besideTheHost.reset();
            else stop();
        });
        // The flow moves on from its loading screen, in the background or not.
        QVERIFY(QTest::qWaitFor(
            [&] {
                return flow && flow->currentConfigurations().last().kind != Navigation::Configuration::Kind::loading;
            },
            Test::eventTimeoutMs));
        settle();
        if (hostFocusesUnder) host.button->setFocus(Qt::OtherFocusReason);
        if (!before) QVERIFY(activate(&host.window));
        settle();

        QVERIFY2(flow->isAncestorOf(QApplication::focusWidget()),
                 qPrintable(QApplication::focusWidget() ? QApplication::focusWidget()->objectName() : "none"));
        QTest::keyClick(host.window.windowHandle(), Qt::Key(key), Qt::KeyboardModifiers(modifiers));
        settle();
        QCOMPARE(host.ran, QStringList{});
        QCOMPARE(host.window.keysReached, QStringList{});
        QVERIFY(flow && flow->isAncestorOf(QApplication::focusWidget()));
    }

    // A sheet over the flow keeps the keys as the window becomes active again: they never go to the
    // screen under it, not for a moment, and Space presses the sheet's button, not the screen's.
    void aSheetOverTheFlowKeepsTheKeysAsItsWindowBecomesActive() {
        Host host;
        QVERIFY(activate(&host.window));
        startTapToPay("SUB-KEY", cannedConfiguration(), Host::loginProvider(), host.completion());
        QPointer<TapToPayFlowController> flow = TapToPayFlowController::activeInstance();
        QVERIFY(flow);
        const auto ended = qScopeGuard([] { stop(); });
        QVERIFY(QTest::qWaitFor(
            [&] {
                return flow && flow->currentConfigurations().last().kind != Navigation::Configuration::Kind::loading;
            },
            Test::eventTimeoutMs));
        settle();
        QVERIFY(flow->isAncestorOf(QApplication::focusWidget()));
        auto* sheet = new UI::ViewController;
        auto* answer = new QPushButton("Answer", sheet);
        (new QVBoxLayout(sheet))->addWidget(answer);
        QSignalSpy answered(answer, &QPushButton::clicked);
        flow->topViewController()->present(sheet);
        settle();
        QCOMPARE(QApplication::focusWidget(), answer);
        const auto under = flow->currentConfigurations();

        QVERIFY(activate(&host.elsewhere));
        QStringList tookTheKeys; // each control outside the sheet that took the keys
        const auto watch =
            QObject::connect(qApp, &QApplication::focusChanged, &host.window, [&](QWidget*, QWidget* now) {
                if (now && !sheet->isAncestorOf(now))
                    tookTheKeys << now->objectName() + ' ' + now->metaObject()->className();
            });
        QVERIFY(activate(&host.window));
        settle();
        QObject::disconnect(watch);
        QCOMPARE(tookTheKeys, QStringList{});
        QCOMPARE(QApplication::focusWidget(), answer);
        host.type(Qt::Key_Space);
        QCOMPARE(answered.count(), 1);
        QCOMPARE(flow->currentConfigurations(), under);
        QCOMPARE(host.ran, QStringList{});
    }

    // The window becoming active over a presented flow gives the keys back to the control that had
    // them, not to the first control of its screen: the digits go on in the field they were in.
    void activationGivesTheKeysBackToTheControlThatHadThem() {
        EntryTest::ShownFlow shown;
        const auto ended = qScopeGuard([&] { shown.end(); });
        QVERIFY(shown.show(false, "securityCodeField"));
        QVERIFY(activate(&shown.host.elsewhere));
        shown.host.button->setFocus(Qt::OtherFocusReason);
        QVERIFY(activate(&shown.host.window));
        settle();
        QCOMPARE(QApplication::focusWidget(), shown.typedIn.data());
        shown.host.type(Qt::Key_2);
        QCOMPARE(shown.typed(), QStringLiteral("12"));
        QCOMPARE(shown.host.ran, QStringList{});
    }

private:
    QTemporaryDir settings_;
};

QTEST_MAIN(WindowActivationTest)
#include "WindowActivationTest.moc"
