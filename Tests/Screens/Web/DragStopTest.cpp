#include <QDrag>
#include <QEventLoop>
#include <QLineEdit>
#include <QTimer>
#include <QtTest>

#include "Screens/Web/DragStop.h"

using QM::Screens::Web::DragStop;

// The offscreen platform runs no drag's loop, so the drag's loop here is a loop of the test's.
class DragStopTest : public QObject {
    Q_OBJECT
private slots:
    // The input of the drag's last turn is held; a host's dialog opened as the drag returns, before
    // the loop around turns again, runs at the level the drag's loop had and keeps its input.
    void aLoopAfterTheDragKeepsItsInput() {
        QWidget view;
        QLineEdit hostField;
        hostField.show();
        DragStop::watch(new QDrag(&view));
        QEventLoop dragLoop;
        QTimer::singleShot(0, &dragLoop, [&] {
            QTest::keyClick(&hostField, Qt::Key_B);
            dragLoop.quit();
        });
        dragLoop.exec();
        QCOMPARE(hostField.text(), QString());

        QEventLoop hostDialog;
        QTimer::singleShot(0, &hostDialog, [&] {
            QTest::keyClick(&hostField, Qt::Key_A);
            hostDialog.quit();
        });
        hostDialog.exec();
        QCOMPARE(hostField.text(), QStringLiteral("a"));
    }

    // A loop opened within the drag's last turn (a dialog something of that turn opened) runs
    // deeper than the drag's loop, and its input is its own.
    void aLoopWithinTheDragsLastTurnKeepsItsInput() {
        QWidget view;
        QLineEdit hostField;
        hostField.show();
        DragStop::watch(new QDrag(&view));
        QEventLoop dragLoop;
        QTimer::singleShot(0, &dragLoop, [&] {
            QEventLoop hostDialog;
            QTimer::singleShot(0, &hostDialog, [&] {
                QTest::keyClick(&hostField, Qt::Key_A);
                hostDialog.quit();
            });
            hostDialog.exec();
            dragLoop.quit();
        });
        dragLoop.exec();
        QCOMPARE(hostField.text(), QStringLiteral("a"));
    }
};

QTEST_MAIN(DragStopTest)
#include "DragStopTest.moc"
