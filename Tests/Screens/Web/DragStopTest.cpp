#include <QDrag>
#include <QEventLoop>
#include <QLineEdit>
#include <QTimer>
#include <QtTest>

#include <functional>

#include "Screens/Web/DragStop.h"

using QM::Screens::Web::DragStop;

namespace {
// Opens a loop that runs `turn` in its first turn, then returns.
void runLoop(const std::function<void()>& turn) {
    QEventLoop loop;
    QTimer::singleShot(0, &loop, [&] {
        turn();
        loop.quit();
    });
    loop.exec();
}

// A drag made from a view and watched, and a host's field that notes its keys.
struct DragUnderWay {
    QWidget view;
    QLineEdit hostField;
    DragUnderWay() {
        hostField.show();
        DragStop::watch(new QDrag(&view));
    }
};
} // namespace

// The offscreen platform runs no drag's loop, so the drag's loop here is a loop of the test's.
class DragStopTest : public QObject {
    Q_OBJECT
private slots:
    // The input of the drag's last turn is held; a host's dialog opened as the drag returns, before
    // the loop around turns again, runs at the level the drag's loop had and keeps its input.
    void aLoopAfterTheDragKeepsItsInput() {
        DragUnderWay drag;
        runLoop([&] { QTest::keyClick(&drag.hostField, Qt::Key_B); }); // the drag's loop
        QCOMPARE(drag.hostField.text(), QString());
        runLoop([&] { QTest::keyClick(&drag.hostField, Qt::Key_A); }); // the host's dialog
        QCOMPARE(drag.hostField.text(), QStringLiteral("a"));
    }

    // A loop opened within the drag's last turn (a dialog something of that turn opened) runs
    // deeper than the drag's loop, and its input is its own.
    void aLoopWithinTheDragsLastTurnKeepsItsInput() {
        DragUnderWay drag;
        runLoop([&] { runLoop([&] { QTest::keyClick(&drag.hostField, Qt::Key_A); }); });
        QCOMPARE(drag.hostField.text(), QStringLiteral("a"));
    }
};

QTEST_MAIN(DragStopTest)
#include "DragStopTest.moc"
