#include <QFileDialog>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>
#include <QtTest>

#include <functional>
#include <memory>
#include <optional>

#include "Harness/EventTimeout.h"
#include "UI/Alert.h"
#include "UI/NavigationController.h"

using namespace QM;
using namespace QM::UI;

#define QM_WAIT_FOR(expr) QVERIFY2(QTest::qWaitFor([&] { return bool(expr); }, Test::eventTimeoutMs), #expr)

namespace {

// How a kit widget that opened a file dialog goes while the dialog's loop runs.
enum class Going { popped, replacedStack, dismissedSheet, presenterDeleted, screenInDeletedFlow, alertAnswered };
// The loop running as it goes: the dialog's own, or a box's over it (as Qt's "Directory not found").
enum class Loop { dialog, boxOverDialog };

// The widgets of one row: `opener` opens the dialog, `going` is what goes (it or the one under
// it), `end` makes it go, and `window` holds the rest, which stays.
struct Scene {
    std::unique_ptr<QWidget> window;
    QPointer<QWidget> opener;
    QPointer<QWidget> going;
    std::function<void()> end;
};

Scene sceneFor(Going how) {
    Scene scene;
    if (how == Going::popped || how == Going::replacedStack) {
        auto* root = new ViewController;
        auto* nav = new NavigationController(root);
        scene.window.reset(nav);
        nav->show();
        auto* screen = new ViewController;
        nav->pushViewController(screen);
        scene.opener = scene.going = screen;
        if (how == Going::popped) scene.end = [nav] { nav->popViewController(); };
        else scene.end = [nav, root] { nav->setViewControllers({root}); };
        return scene;
    }
    if (how == Going::alertAnswered) {
        auto* screen = new ViewController;
        scene.window.reset(screen);
        screen->resize(390, 600);
        screen->show();
        QMessageBox* alert = Alert::show(screen, QStringLiteral("Receipt"), QStringLiteral("Attach a file?"), {});
        scene.opener = alert;
        scene.going = alert ? alert->parentWidget() : nullptr; // the layer under the alert, that holds it
        scene.end = [alert = QPointer<QMessageBox>(alert)] {
            if (alert) alert->buttons().constFirst()->click();
        };
        return scene;
    }
    // A host's window with a flow in it: a sheet the flow presents sits over the host's window.
    scene.window = std::make_unique<QWidget>();
    scene.window->resize(390, 600);
    auto* flow = new ViewController(scene.window.get());
    (new QVBoxLayout(scene.window.get()))->addWidget(flow);
    scene.window->show();
    if (how == Going::screenInDeletedFlow) {
        auto* screen = new ViewController(flow);
        scene.opener = scene.going = screen;
        scene.end = [flow] { delete flow; };
        return scene;
    }
    auto* sheet = new ViewController;
    flow->present(sheet);
    scene.opener = scene.going = sheet;
    if (how == Going::dismissedSheet) scene.end = [sheet] { sheet->dismissItself(); };
    else scene.end = [flow] { delete flow; };
    return scene;
}

} // namespace

class KitLoopsTest : public QObject {
    Q_OBJECT
private slots:
    // Whichever way a kit widget goes while a loop runs in the dialog it opened, it and the
    // dialog are hidden at once, which ends the loop; nothing goes under the loop, and the widget
    // goes once it has returned, with no wait for anything else to end.
    void aWidgetGoesAfterTheLoopInItsDialog_data() {
        QTest::addColumn<Going>("how");
        QTest::addColumn<Loop>("loop");
        const QList<std::pair<const char*, Going>> ways{{"popped screen", Going::popped},
                                                        {"screen off a replaced stack", Going::replacedStack},
                                                        {"dismissed sheet", Going::dismissedSheet},
                                                        {"sheet of a deleted flow", Going::presenterDeleted},
                                                        {"screen in a deleted flow", Going::screenInDeletedFlow},
                                                        {"answered alert", Going::alertAnswered}};
        for (const auto& [name, how] : ways) {
            QTest::addRow("%s, file dialog", name) << how << Loop::dialog;
            QTest::addRow("%s, box over the file dialog", name) << how << Loop::boxOverDialog;
        }
    }
    void aWidgetGoesAfterTheLoopInItsDialog() {
        QFETCH(Going, how);
        QFETCH(Loop, loop);
        Scene scene = sceneFor(how);
        QVERIFY(scene.opener && scene.going);
        QPointer<QFileDialog> dialog = new QFileDialog(scene.opener);
        dialog->setOption(QFileDialog::DontUseNativeDialog);
        QPointer<QMessageBox> box;
        std::optional<bool> shownAfterTheEnd;
        bool loopOutlivedTheEnd = false;
        const auto endInside = [&] {
            scene.end();
            shownAfterTheEnd = (scene.going && scene.going->isVisible()) || (dialog && dialog->isVisible()) ||
                               (box && box->isVisible());
            // A loop left running is ended at a bound, so that a failing row ends.
            QTimer::singleShot(Test::eventTimeoutMs, dialog, [&] {
                loopOutlivedTheEnd = true;
                if (box) box->reject();
                if (dialog) dialog->reject();
            });
        };
        QTimer::singleShot(0, dialog, [&] {
            if (loop == Loop::dialog) return endInside();
            box = new QMessageBox(QMessageBox::Warning, QStringLiteral("Open"), QStringLiteral("Directory not found"),
                                  QMessageBox::Ok, dialog);
            QTimer::singleShot(0, box, endInside);
            box->exec();
        });
        dialog->exec();
        const bool wentUnderTheLoop = !scene.going;
        QVERIFY2(shownAfterTheEnd.has_value(), "the end never ran");
        QVERIFY2(!*shownAfterTheEnd, "the widget or its dialog still showed after the end");
        QVERIFY2(!loopOutlivedTheEnd, "the dialog's loop went on after the end");
        QVERIFY2(!wentUnderTheLoop, "the widget was deleted under the dialog's loop");
        QM_WAIT_FOR(!scene.going && !dialog);
        QVERIFY(scene.window); // what stays is untouched
    }
};

QTEST_MAIN(KitLoopsTest)
#include "KitLoopsTest.moc"
