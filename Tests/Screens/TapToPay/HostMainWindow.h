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

    // Makes the window's native window anew, as a host does for what only a new one takes (a
    // translucent surface, say): destroy() and create() are the window's own to call.
    void recreate() {
        destroy();
        create();
        show();
    }

protected:
    void keyPressEvent(QKeyEvent* event) override {
        keysReached << QKeySequence(event->keyCombination()).toString();
        QMainWindow::keyPressEvent(event);
    }
};

} // namespace QM::ScreensTest
