#include <QAbstractItemView>
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QListView>
#include <QMessageBox>
#include <QProcess>
#include <QPushButton>
#include <QScopeGuard>
#include <QSettings>
#include <QTemporaryDir>
#include <QtTest>

#include <optional>

#include <Quillmark/Notifications.h>
#include <Quillmark/QM.h>

#include "Core/Defaults.h"
#include "Core/Setting.h"
#include "CannedKit.h"
#include "Harness/EventTimeout.h"
#include "Harness/ReaderSimulator.h"
#include "Harness/TestServer.h"
#include "Platform/Device/DeviceInfo.h"
#include "Platform/ReaderSDK/ReaderScript.h"
#include "Screens/TapToPay/TapToPayFlowController.h"
#include "UI/TopViewController.h"

using namespace QM;
using namespace QM::Core;
using EntryTest::cannedConfiguration;
using EntryTest::setUpKit;
using Platform::ReaderSDK::ReaderScript;
using Screens::TapToPayFlowController;

Q_DECLARE_METATYPE(QM::DismissalReason)

// Waits on the events for `expr`; a row that fails ends at the bound, not at twice it again.
#define QM_WAIT_FOR(expr) QVERIFY2(QTest::qWaitFor([&] { return bool(expr); }, Test::eventTimeoutMs), #expr)

namespace {

// How the host ends the flow while the file dialog's box is up: it stops it, deletes the flow it
// made (from a timer, or from inside a box of its own) or quits.
enum class End { stop, deleteMade, deleteMadeInHostsBox, quit };

// The kit set up as a host that describes its use of the camera sets it up: the card form
// offers the scanner.
void setUpKitWithScanner(const QString& folder) {
    setUpKit(folder);
    Setting::setOverride(QStringLiteral("camera_usage_description"), QStringLiteral("Scans the payer's card."));
}

// The visible widget named `name`, in whichever window.
QWidget* shown(const char* name) {
    for (QWidget* widget : QApplication::allWidgets())
        if (widget->objectName() == QLatin1String(name) && widget->isVisible()) return widget;
    return nullptr;
}

// The merchant's press on what the flow shows as `name`, once it shows.
bool pressOnceShown(const char* name) {
    QWidget* widget = nullptr;
    if (!QTest::qWaitFor([&] { return (widget = shown(name)) != nullptr; }, Test::eventTimeoutMs)) return false;
    QTest::mouseClick(widget, Qt::LeftButton);
    return true;
}

// A host's window with a button of its own, and a Tap to Pay flow on it: presented over it, or
// made and shown beside the button. The merchant goes the flow's way to a screen that offers a
// file dialog (a sheet a screen inside the flow presents over the host's window), opens it and picks, from its "Look
// in" list, a folder removed after the list was made, so that Qt's dialog runs its "Directory not found" box in a loop
// of its own. While the box is up, `end` runs.
struct HostWithBox {
    QWidget window;
    QPushButton* hostButton = nullptr;
    QList<DismissalReason> completions;
    std::function<void()> inCompletion; // the host's own code, run in its completion
    std::unique_ptr<QWidget> made;
    QPointer<UI::ViewController> flow;
    QPointer<UI::ViewController> screen;
    QPointer<QFileDialog> dialog;
    QPointer<QMessageBox> box;
    QString boxText;
    bool boxOutlivedTheEnd = false;
    QTemporaryDir folder;

    // A returning merchant's flow starts on the sale; a new device's on its start screen.
    HostWithBox(bool presented, bool returning = true) {
        Defaults::standard().setPreviouslyLaunched(returning);
        Defaults::standard().setPreviouslyOnboarded(returning);
        window.resize(780, 844);
        auto* row = new QHBoxLayout(&window);
        hostButton = new QPushButton(QStringLiteral("Host's own"), &window);
        row->addWidget(hostButton);
        window.show();
        QApplication::setActiveWindow(&window);
        const auto completion = [this](DismissalReason reason) {
            completions << reason;
            if (inCompletion) inCompletion();
        };
        const LoginProvider login = [](LoginReason) -> QCoro::Task<Result<LoginCredential, QString>> {
            co_return Result<LoginCredential, QString>::success(LoginCredential{QStringLiteral("host-token")});
        };
        if (presented) {
            startTapToPay(QStringLiteral("SUB-KEY"), cannedConfiguration(), login, completion);
            flow = UI::topViewController()->presentedViewController();
        } else {
            made.reset(makeTapToPayController(QStringLiteral("SUB-KEY"), cannedConfiguration(), login, std::nullopt,
                                              completion));
            row->addWidget(made.get());
            made->show();
            flow = qobject_cast<UI::ViewController*>(made.get());
        }
    }

    // Whether anything of the flow's file dialog shows: the screen that opened it, it, its box.
    bool kitWindowShown() const {
        return (screen && screen->isVisible()) || (dialog && dialog->isVisible()) || (box && box->isVisible());
    }

    // Goes to the screen `offeredBy` names as the merchant does: the card scanner from the card
    // form of a sale, the share sheet from the kit's log in Support.
    void reach(const QString& offeredBy) {
        QVERIFY(flow);
        const QList<const char*> steps =
            offeredBy == "card scanner"
                ? QList<const char*>{"padKey_1", "padKey_2", "manualCardEntryButton", "noTipButton", "scanCardButton"}
                : QList<const char*>{"supportButton", "myDeviceTile", "sdkLogLink", "shareButton"};
        for (const char* step : steps) QVERIFY2(pressOnceShown(step), step);
        const char* const name = offeredBy == "card scanner" ? "CardScannerScreen" : "shareSheet";
        QVERIFY(QTest::qWaitFor([&] { return (screen = qobject_cast<UI::ViewController*>(shown(name))); },
                                Test::eventTimeoutMs));
        // Presented by a screen inside the flow, over the host's window: not inside the flow.
        QVERIFY(!flow->isAncestorOf(screen) && flow->presentedViewController() != screen);
    }

    // Opens the dialog `offeredBy` offers and the box, and runs `end` while the box is up.
    void openBoxAndEnd(const QString& offeredBy, const std::function<void()>& end) {
        reach(offeredBy);
        if (QTest::currentTestFailed()) return;
        auto* choose =
            screen->findChild<QPushButton*>(offeredBy == "card scanner" ? "chooseImageButton" : "browseButton");
        QVERIFY(choose);
        QTest::mouseClick(choose, Qt::LeftButton);
        dialog = screen->findChild<QFileDialog*>();
        QVERIFY(dialog);
        QM_WAIT_FOR(dialog->isVisible());

        // A folder the merchant went to once, listed among the recent places, then removed.
        const QString gone = folder.filePath(QStringLiteral("gone"));
        QVERIFY(QDir().mkpath(gone));
        dialog->setDirectory(folder.path());
        dialog->setHistory({gone});
        auto* lookIn = dialog->findChild<QComboBox*>(QStringLiteral("lookInCombo"));
        QVERIFY(lookIn);
        lookIn->showPopup();
        QM_WAIT_FOR(lookIn->view()->isVisible());
        int row = -1;
        for (int i = 0; i < lookIn->count(); ++i)
            if (QDir::cleanPath(lookIn->itemData(i, Qt::UserRole + 1).toUrl().toLocalFile()) == QDir::cleanPath(gone))
                row = i;
        QVERIFY2(row >= 0, "the removed folder is not listed");
        QVERIFY(QDir(gone).removeRecursively());

        // The box runs its loop inside the merchant's Return on the list: the host ends the flow
        // from there, and the test goes on once that loop is over. A box the kit leaves up is
        // closed at a bound, so that a failing row ends.
        BoxWatch watch(this, end);
        lookIn->view()->setCurrentIndex(lookIn->model()->index(row, lookIn->modelColumn(), lookIn->rootModelIndex()));
        QTest::keyClick(lookIn->view()->window()->windowHandle(), Qt::Key_Return);
        QVERIFY2(!boxText.isEmpty(), "no box showed");
        QVERIFY2(boxText.contains(QStringLiteral("Directory not found")), qPrintable(boxText));
    }

    // Notes the box when it shows, and ends the flow from inside its loop.
    class BoxWatch : public QObject {
    public:
        BoxWatch(HostWithBox* host, std::function<void()> end) : host_(host), end_(std::move(end)) {
            qApp->installEventFilter(this);
        }
        ~BoxWatch() override { qApp->removeEventFilter(this); }

    protected:
        bool eventFilter(QObject* watched, QEvent* event) override {
            auto* box = qobject_cast<QMessageBox*>(watched);
            if (!box || event->type() != QEvent::Show || host_->box) return false;
            host_->box = box;
            host_->boxText = box->text();
            // From the box's loop, as a host's timer or network event would.
            QTimer::singleShot(0, this, [this] {
                end_();
                // The kit ends the box's loop; one it leaves running is ended here, and noted.
                QTimer::singleShot(Test::eventTimeoutMs, this, [this] {
                    if (!host_->box) return;
                    host_->boxOutlivedTheEnd = true;
                    host_->box->reject();
                });
            });
            return false;
        }

    private:
        HostWithBox* host_;
        std::function<void()> end_;
    };

    // A press on the host's button through the window system lands.
    bool hostTakesAPress() {
        int clicked = 0;
        QObject::connect(hostButton, &QPushButton::clicked, hostButton, [&clicked] { ++clicked; });
        QTest::mouseClick(window.windowHandle(), Qt::LeftButton, {},
                          hostButton->mapTo(&window, hostButton->rect().center()));
        return QTest::qWaitFor([&] { return clicked == 1; }, Test::eventTimeoutMs);
    }
};

// The host's observer of the merchant's presses in the flow: at the first, it opens a box of its
// own over its window and runs `inBox` from inside that box's loop.
std::shared_ptr<void> hostAsksAtFirstPress(QWidget* window, const QString& text, bool& asked,
                                           std::function<void(QMessageBox&)> inBox) {
    return Notifications::observe(Notifications::userActivity(), [=, &asked](const QString&, const QVariantMap&) {
        if (asked) return;
        asked = true;
        QMessageBox hostsOwn(QMessageBox::Question, QStringLiteral("Host"), text, QMessageBox::Ok, window);
        QTimer::singleShot(0, &hostsOwn, [&] { inBox(hostsOwn); });
        hostsOwn.exec();
    });
}

// The host process of the quitting rows: it opens the box as the test does and quits from inside
// its loop; `main` returns, and the host's window goes with the flow in it.
int runQuittingHost(int argc, char** argv) {
    QApplication application(argc, argv);
    const QString offeredBy = QString::fromLocal8Bit(argv[2]);
    const bool presented = QString::fromLocal8Bit(argv[3]) == QLatin1String("presented");
    QTemporaryDir settings;
    setUpKitWithScanner(settings.path());
    HostWithBox host(presented);
    QTimer::singleShot(0, &application, [&] {
        host.openBoxAndEnd(offeredBy, [] { QCoreApplication::quit(); });
        if (QTest::currentTestFailed()) QCoreApplication::exit(3);
    });
    const int code = QApplication::exec();
    if (code != 0) return code;
    QTextStream(stdout) << "box: " << host.boxText.section(QLatin1Char('\n'), 1, 1) << '\n'
                        << "completions: " << host.completions.size() << '\n';
    return 0;
}

// The host process of the row that quits from a loop of its own: its observer opens a message box
// at the merchant's press in the made flow, and from inside it the host deletes the flow and
// quits. What the flow's widgets waited for is over once the loop has returned: they go then.
int runHostQuittingFromItsLoop(int argc, char** argv) {
    QPointer<QPushButton> pressed;
    {
        QApplication application(argc, argv);
        QTemporaryDir settings;
        setUpKit(settings.path());
        HostWithBox host(false, false);
        bool asked = false;
        const auto observation = hostAsksAtFirstPress(&host.window, QStringLiteral("Quit?"), asked, [&](QMessageBox&) {
            host.made.reset();
            QCoreApplication::quit();
        });
        QTimer::singleShot(0, &application, [&] {
            if (QTest::qWaitFor(
                    [&] {
                        return (pressed = host.flow->findChild<QPushButton*>("messagePrimaryAction")) &&
                               pressed->isVisible();
                    },
                    Test::eventTimeoutMs))
                QTest::mouseClick(pressed, Qt::LeftButton);
            else QCoreApplication::exit(3);
        });
        if (const int code = QApplication::exec(); code != 0) return code;
        QTextStream(stdout) << "asked: " << asked << "\nafter the loop, pressed button alive: " << !pressed.isNull()
                            << '\n';
    }
    return 0;
}

} // namespace

class LoopsAtFlowEndTest : public QObject {
    Q_OBJECT
    QTemporaryDir settings_;

private slots:
    void initTestCase() { setUpKitWithScanner(settings_.path()); }
    // Each row's merchant is new or returning as its host says, whatever the row before left.
    void init() {
        Defaults::standard().setPreviouslyLaunched(false);
        Defaults::standard().setPreviouslyOnboarded(false);
    }
    void cleanup() {
        if (QTest::currentTestFailed()) stop();
        QM_WAIT_FOR(!TapToPayFlowController::activeInstance());
    }

    // However the host ends the flow while a loop of Qt's runs inside one of its dialogs, no kit
    // widget goes under that loop: the box ends, the flow goes after it, the host hears of the
    // end as it always does, and its window takes the merchant's next press.
    void theFlowEndsAfterTheLoopsInsideIt_data() {
        QTest::addColumn<QString>("offeredBy");
        QTest::addColumn<End>("end");
        for (const char* offeredBy : {"card scanner", "share sheet"}) {
            QTest::addRow("%s, stop", offeredBy) << offeredBy << End::stop;
            QTest::addRow("%s, made flow deleted", offeredBy) << offeredBy << End::deleteMade;
            QTest::addRow("%s, made flow deleted in the host's box", offeredBy)
                << offeredBy << End::deleteMadeInHostsBox;
            QTest::addRow("%s, application quits", offeredBy) << offeredBy << End::quit;
        }
    }
    void theFlowEndsAfterTheLoopsInsideIt() {
        QFETCH(QString, offeredBy);
        QFETCH(End, end);
        if (end == End::quit) {
            // Quitting ends every loop of the process: a host of its own does it, and must exit
            // cleanly with the flow still on its window, presented or made.
            for (const char* shown : {"presented", "made"}) {
                QProcess host;
                host.setProcessChannelMode(QProcess::MergedChannels);
                host.start(QCoreApplication::applicationFilePath(),
                           {QStringLiteral("--quitting-host"), offeredBy, QString::fromLatin1(shown)});
                QVERIFY(host.waitForFinished(Test::eventTimeoutMs));
                const QString output = QString::fromLocal8Bit(host.readAll());
                QVERIFY2(host.exitStatus() == QProcess::NormalExit && host.exitCode() == 0, qPrintable(output));
                QVERIFY2(output.contains(QStringLiteral("Directory not found")), qPrintable(output));
            }
            return;
        }
        HostWithBox host(end == End::stop);
        // Whether anything of the flow still showed as the end returned.
        std::optional<bool> shownAfterTheEnd;
        const auto endNow = [&] {
            if (end == End::stop) stop();
            else host.made.reset();
            shownAfterTheEnd = host.kitWindowShown();
        };
        const std::function<void()> ending = [&] {
            if (end != End::deleteMadeInHostsBox) return endNow();
            QMessageBox hostsOwn(QMessageBox::Question, QStringLiteral("Host"), QStringLiteral("Sign out?"),
                                 QMessageBox::Ok, &host.window);
            QTimer::singleShot(0, &hostsOwn, [&] {
                endNow();
                hostsOwn.accept(); // the merchant's answer, a turn later
            });
            hostsOwn.exec();
        };
        host.openBoxAndEnd(offeredBy, ending);
        if (QTest::currentTestFailed()) return;
        QVERIFY2(!host.boxOutlivedTheEnd, "the box's loop went on after the end");
        QCOMPARE(shownAfterTheEnd, std::optional<bool>(false));
        QVERIFY(!QApplication::activeModalWidget());
        QM_WAIT_FOR(!host.flow && !host.screen && !host.dialog);
        // A stopped flow's host hears once; a host that deleted its flow hears nothing.
        QCOMPARE(host.completions,
                 end == End::stop ? QList<DismissalReason>{DismissalReason::stopped} : QList<DismissalReason>{});
        QVERIFY(host.hostTakesAPress());
    }

    // A host's observer the kit calls from a press in the flow opens a loop of its own (a message
    // box), and ends the flow from inside it: the flow under that press stays until the host's
    // loop has returned, then goes.
    void aLoopTheHostOpensHoldsTheFlowUnderIt() {
        HostWithBox host(false, false);
        QVERIFY(host.flow);
        QPushButton* getStarted = nullptr;
        QM_WAIT_FOR((getStarted = host.flow->findChild<QPushButton*>("messagePrimaryAction")) &&
                    getStarted->isVisible());
        bool asked = false;
        bool pressedButtonLivedThroughTheLoop = false;
        const QPointer<QPushButton> pressed = getStarted;
        const auto observation =
            hostAsksAtFirstPress(&host.window, QStringLiteral("Sign out?"), asked, [&](QMessageBox& hostsOwn) {
                host.made.reset();
                // A turn of the host's loop after the end, as the merchant's answer would come.
                QTimer::singleShot(0, &hostsOwn, [&] {
                    pressedButtonLivedThroughTheLoop = !pressed.isNull();
                    hostsOwn.accept();
                });
            });
        QTest::mouseClick(getStarted, Qt::LeftButton);
        QVERIFY(asked);
        QVERIFY(pressedButtonLivedThroughTheLoop);
        QM_WAIT_FOR(!pressed);
        QCOMPARE(host.completions, QList<DismissalReason>{});
        QVERIFY(host.hostTakesAPress());
    }

    // A sale ends on its outcome's sheet; the merchant presses the flow's Close with it still up; the
    // host's completion opens a box of its own and deletes the flow it made from inside that box's
    // loop, then the merchant answers the box. The flow went once, after the box's loop returned,
    // and the process lives on to take the next sale's flow. Each outcome is run a few times: the
    // flow's memory was used after it went, which crashed only when it had been reused.
    void aMadeFlowDeletedInTheHostsBoxAfterCloseGoesOnce_data() {
        QTest::addColumn<ReaderScript::Sale>("sale");
        QTest::newRow("paid") << ReaderScript::Sale::approve;
        QTest::newRow("unknown outcome") << ReaderScript::Sale::noResponse;
        QTest::newRow("declined") << ReaderScript::Sale::decline;
    }
    void aMadeFlowDeletedInTheHostsBoxAfterCloseGoesOnce() {
        QFETCH(ReaderScript::Sale, sale);
        ReaderScript script;
        script.sale = sale;
        Test::readerSimulator().setScript(script);
        const auto restore = qScopeGuard([] { Test::readerSimulator().reset(); });
        Defaults::standard().setHasShownTipsAlert(true);
        for (int run = 0; run < 3; ++run) {
            HostWithBox host(false);
            QVERIFY(host.flow);
            for (const char* step : {"padKey_1", "padKey_2", "chargeButton", "noTipButton"})
                QVERIFY2(pressOnceShown(step), step);
            // The outcome's sheet: the sale's, or the declined one's.
            const auto outcomeShown = [] { return shown("postsaleSheet") || shown("declinedScreen"); };
            QM_WAIT_FOR(outcomeShown());
            bool boxReturned = false;
            host.inCompletion = [&] {
                QMessageBox hostsOwn(QMessageBox::Question, QStringLiteral("Host"), QStringLiteral("Closed. Sure?"),
                                     QMessageBox::Ok, &host.window);
                QTimer::singleShot(0, &hostsOwn, [&] {
                    host.made.reset();
                    // The merchant's answer, a turn of the box's loop later.
                    QTimer::singleShot(0, &hostsOwn, [&] { hostsOwn.accept(); });
                });
                hostsOwn.exec();
                boxReturned = true;
            };
            QWidget* close = nullptr;
            for (auto* button : host.flow->findChildren<QWidget*>(QStringLiteral("closeButton")))
                if (button->isVisible()) close = button;
            QVERIFY(close);
            QTest::mouseClick(close, Qt::LeftButton);
            QVERIFY(boxReturned);
            QCOMPARE(host.completions, QList<DismissalReason>{DismissalReason::userInitiated});
            QVERIFY(!host.flow);
            QM_WAIT_FOR(!TapToPayFlowController::activeInstance() && !outcomeShown());
            QVERIFY(host.hostTakesAPress());
        }
    }

    // A host that quits from inside its own loop, having deleted its flow there: the flow's
    // widgets that waited for the loop go as the application's loop returns, not never.
    void whatWaitsGoesWhenTheHostQuits() {
        QProcess host;
        host.setProcessChannelMode(QProcess::MergedChannels);
        host.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--host-quitting-from-its-loop")});
        QVERIFY(host.waitForFinished(Test::eventTimeoutMs));
        const QString output = QString::fromLocal8Bit(host.readAll());
        QVERIFY2(host.exitStatus() == QProcess::NormalExit && host.exitCode() == 0, qPrintable(output));
        QVERIFY2(output.contains(QStringLiteral("asked: 1")), qPrintable(output));
        QVERIFY2(output.contains(QStringLiteral("after the loop, pressed button alive: 0")), qPrintable(output));
    }
};

int main(int argc, char** argv) {
    if (argc == 4 && QByteArray(argv[1]) == "--quitting-host") return runQuittingHost(argc, argv);
    if (argc == 2 && QByteArray(argv[1]) == "--host-quitting-from-its-loop")
        return runHostQuittingFromItsLoop(argc, argv);
    QApplication application(argc, argv);
    LoopsAtFlowEndTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "LoopsAtFlowEndTest.moc"
