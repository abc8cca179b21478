#include <QAction>
#include <QDialog>
#include <QPointer>
#include <QPushButton>
#include <QSettings>
#include <QTemporaryDir>
#include <QVBoxLayout>
#include <QtTest>

#include <Quillmark/QM.h>

#include "Core/Defaults.h"
#include "Core/Setting.h"
#include "CannedKit.h"
#include "Harness/EventTimeout.h"
#include "Harness/TestServer.h"
#include "Platform/Device/DeviceInfo.h"
#include "Screens/TapToPay/TapToPayFlowController.h"
#include "../Screens/TapToPay/HostMainWindow.h"

using namespace QM;
using namespace QM::Screens;
using EntryTest::cannedConfiguration;

namespace {

// What the event loop does before a person's next key: posted work and deletions run.
void settle() {
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
}

// A host's window whose first control is a button of its own, with actions of its own on Return, a
// letter and Ctrl+Q for the whole application; and a window of another application, which is
// active while the flow comes when the host starts it from the background.
struct Host {
    ScreensTest::HostMainWindow window;
    QPushButton* button = nullptr;
    QDialog elsewhere; // a dialog, so that the kit never takes it for the host's window
    QStringList ran;   // the host's own actions that ran, and its button's presses
    QList<DismissalReason> completions;

    Host() {
        auto* central = new QWidget(&window);
        auto* column = new QVBoxLayout(central);
        button = new QPushButton("Host", central);
        button->setObjectName("hostButton");
        QObject::connect(button, &QPushButton::clicked, &window, [this] { ran << "host button"; });
        column->addWidget(button);
        window.setCentralWidget(central);
        for (const QKeySequence& key :
             {QKeySequence(Qt::Key_Return), QKeySequence(Qt::Key_S), QKeySequence(Qt::CTRL | Qt::Key_Q)}) {
            auto* action = new QAction(key.toString(), &window);
            action->setShortcut(key);
            action->setShortcutContext(Qt::ApplicationShortcut);
            QObject::connect(action, &QAction::triggered, &window, [this, key] { ran << key.toString(); });
            window.addAction(action);
        }
        window.resize(390, 844);
        window.show();
        elsewhere.resize(200, 100);
        elsewhere.show();
    }
    Completion completion() {
        return [this](DismissalReason reason) { completions << reason; };
    }
    static LoginProvider loginProvider() {
        return [](LoginReason) -> QCoro::Task<Result<LoginCredential, QString>> {
            co_return Result<LoginCredential, QString>::success(LoginCredential{QStringLiteral("host-token")});
        };
    }
};

bool activate(QWidget* window) {
    window->activateWindow();
    return QTest::qWaitForWindowActive(window, Test::eventTimeoutMs);
}

} // namespace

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

private:
    QTemporaryDir settings_;
};

QTEST_MAIN(WindowActivationTest)
#include "WindowActivationTest.moc"
