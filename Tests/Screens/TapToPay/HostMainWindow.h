#pragma once

#include <QKeyEvent>
#include <QKeySequence>
#include <QMainWindow>
#include <QStringList>

namespace QM::ScreensTest {

// A host's window that notes each key that reaches it, as a host's own key handling would see it.
class HostMainWindow : public QMainWindow {
public:
    QStringList keysReached;

protected:
    void keyPressEvent(QKeyEvent* event) override {
        keysReached << QKeySequence(event->keyCombination()).toString();
        QMainWindow::keyPressEvent(event);
    }
};

} // namespace QM::ScreensTest
