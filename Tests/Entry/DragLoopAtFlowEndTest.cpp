/*
 * Checks that a text widget being dragged inside a kit screen outlives Qt's nested drag loop when
 * the flow ends during the drag, in two rows: the host stops a flow it started, or deletes a flow
 * widget it made. A zero timer posts itself again until it runs inside a nested event loop, the
 * drag's loop, and there it ends the flow. A later timer cancels any drag still running and
 * records that it did. A handler on the edit's destroyed signal records the loop level at that
 * moment, and the test requires it to be 0.
 */
#include <QDrag>
#include <QHBoxLayout>
#include <QPointer>
#include <QPushButton>
#include <QSettings>
#include <QTemporaryDir>
#include <QTextEdit>
#include <QThread>
#include <QtTest>

#include <Quillmark/QM.h>

#include "Core/Defaults.h"
#include "Core/Setting.h"
#include "CannedKit.h"
#include "Harness/EventTimeout.h"
#include "Harness/TestServer.h"
#include "Platform/Device/DeviceInfo.h"
#include "Screens/TapToPay/TapToPayFlowController.h"
#include "SupportScreens/Diagnostics/LogScreen.h"
#include "UI/TopViewController.h"

using namespace QM;
using namespace QM::Core;
using EntryTest::cannedConfiguration;
using Screens::TapToPayFlowController;

// A merchant drags text inside a kit screen (a run of Qt's own drag loop, on a real window system)
// while the flow ends from outside: the host stops it, or deletes the flow it made, from a timer.
class DragLoopAtFlowEndTest : public QObject {
    Q_OBJECT
    QTemporaryDir settings_;

private slots:
    void initTestCase() { EntryTest::setUpKit(settings_.path()); }

    void cleanup() {
        // Each row waits until no flow controller is active, so the next row never starts beside a
        // leftover flow.
        QVERIFY(QTest::qWaitFor([] { return !TapToPayFlowController::activeInstance(); }, Test::eventTimeoutMs));
    }

    void theDraggedWidgetOutlivesTheDragLoop_data() {
        QTest::addColumn<bool>("made");
        QTest::newRow("started flow, host stops it") << false;
        QTest::newRow("made flow, host deletes it") << true;
    }
    void theDraggedWidgetOutlivesTheDragLoop() {
        QFETCH(bool, made);
        QWidget window;
        window.resize(780, 844);
        auto* row = new QHBoxLayout(&window);
        row->addWidget(new QPushButton(QStringLiteral("Host's own"), &window));
        window.show();
        window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&window, Test::eventTimeoutMs));
        const LoginProvider login = [](LoginReason) -> QCoro::Task<Result<LoginCredential, QString>> {
            co_return Result<LoginCredential, QString>::success(LoginCredential{QStringLiteral("host-token")});
        };
        std::unique_ptr<QWidget> madeFlow;
        QPointer<UI::ViewController> flow;
        // A made flow is owned here through madeFlow and placed in the host's row; a started flow
        // is presented by the kit over the top view controller.
        if (made) {
            madeFlow.reset(makeTapToPayController("SUB-KEY", cannedConfiguration(), login, std::nullopt, {}));
            row->addWidget(madeFlow.get());
            madeFlow->show();
            flow = qobject_cast<UI::ViewController*>(madeFlow.get());
        } else {
            startTapToPay("SUB-KEY", cannedConfiguration(), login, {});
            flow = UI::topViewController()->presentedViewController();
        }
        QVERIFY(flow);
        auto* screen = new SupportScreens::DiagnosticsAndLogs::LogScreen(
            SupportScreens::DiagnosticsAndLogs::LogInput::string(QStringLiteral("words to drag words to drag")));
        flow->present(screen);
        auto* edit = screen->findChild<QTextEdit*>(QStringLiteral("logView"));
        QVERIFY(edit);
        QVERIFY(QTest::qWaitFor([&] { return edit->isVisible() && edit->toPlainText().startsWith("words"); },
                                Test::eventTimeoutMs));
        // Selecting everything and pressing at position 3, inside the selection, makes the press
        // and moves drag the selected text instead of starting a new selection.
        edit->selectAll();
        QTextCursor at(edit->document());
        at.setPosition(3);
        QWindow* handle = edit->window()->windowHandle();
        // The press point is mapped into window coordinates because the QTest events below go to
        // the window handle, not to the edit.
        const QPoint press = edit->viewport()->mapTo(edit->window(), edit->cursorRect(at).center());

        const QPointer<QTextEdit> alive(edit);
        // The loop level the dragged widget dies at: 0 is outside every loop.
        int levelAtDeath = -1;
        QObject watch;
        QObject::connect(edit, &QObject::destroyed, &watch,
                         [&levelAtDeath] { levelAtDeath = QThread::currentThread()->loopLevel(); });
        int levelAtEnd = -1;
        bool dragOutlivedTheEnd = false;
        // The host ends the flow from the first turn of the drag's loop; the kit cancels the drag.
        // One it leaves running is cancelled at a bound, so that the row ends, and noted.
        const QDeadlineTimer bound(Test::eventTimeoutMs);
        // The function posts itself again while the loop level is 0. Once the bound expires it
        // runs even at level 0, so the row ends, and the check on levelAtEnd then fails.
        std::function<void()> inTheDrag = [&] {
            if (QThread::currentThread()->loopLevel() == 0 && !bound.hasExpired()) {
                QTimer::singleShot(0, &watch, inTheDrag);
                return;
            }
            levelAtEnd = QThread::currentThread()->loopLevel();
            if (made) madeFlow.reset();
            else stop();
            // The delayed cancel acts only if it still runs inside a nested loop; at level 0 the
            // drag already ended and nothing is noted.
            QTimer::singleShot(Test::eventTimeoutMs, &watch, [&dragOutlivedTheEnd] {
                if (QThread::currentThread()->loopLevel() == 0) return;
                dragOutlivedTheEnd = true;
                QDrag::cancel();
            });
        };
        // The timer is queued before the press, so it is already waiting when the drag's loop
        // starts turning.
        QTimer::singleShot(0, &watch, inTheDrag);
        QTest::mousePress(handle, Qt::LeftButton, {}, press);
        // The two moves carry the pointer far enough from the press to start a drag.
        QTest::mouseMove(handle, press + QPoint(60, 60));
        QTest::mouseMove(handle, press + QPoint(90, 90));
        QTest::mouseRelease(handle, Qt::LeftButton, {}, press + QPoint(90, 90));
        QVERIFY(QTest::qWaitFor([&] { return levelAtEnd >= 0; }, Test::eventTimeoutMs));
        QVERIFY2(levelAtEnd > 0, "no drag loop ran");
        QVERIFY2(!dragOutlivedTheEnd, "the drag went on after the end");
        QVERIFY(QTest::qWaitFor([&] { return alive.isNull(); }, Test::eventTimeoutMs));
        // At 0, the widget was deleted only after the drag loop had returned.
        QCOMPARE(levelAtDeath, 0); // never inside the drag's loop
        // The made row emptied madeFlow inside the drag; the started row never filled it.
        QVERIFY(!madeFlow);
    }
};

// QTEST_MAIN creates the application object that the windows and the drag loop need.
QTEST_MAIN(DragLoopAtFlowEndTest)
#include "DragLoopAtFlowEndTest.moc"
