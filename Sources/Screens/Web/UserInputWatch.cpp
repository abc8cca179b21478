/*
 * Keeps the time of the user's last pointer or touch release, or Return, Enter or Space press, in
 * a widget and every object under it, by filtering each one's events; isRecent compares that time
 * with one second.
 */
#include "Screens/Web/UserInputWatch.h"

#include <QChildEvent>
#include <QKeyEvent>
#include <QWidget>

#include "Screens/Namespace.h"

namespace QM::Screens::Web {

namespace {
constexpr qint64 recentMs = 1000;
}

UserInputWatch::UserInputWatch(QWidget* watched) : QObject(watched) { watch(watched); }

bool UserInputWatch::isRecent() const { return lastInput_.isValid() && lastInput_.elapsed() < recentMs; }

void UserInputWatch::watch(QObject* object) {
    object->installEventFilter(this);
    for (QObject* child : object->children()) watch(child);
}

bool UserInputWatch::eventFilter(QObject*, QEvent* event) {
    switch (event->type()) {
    // A child added later is watched from then on, with any children it already has.
    case QEvent::ChildAdded: watch(static_cast<QChildEvent*>(event)->child()); break;
    case QEvent::MouseButtonRelease:
    case QEvent::TouchEnd: lastInput_.start(); break;
    case QEvent::KeyPress: {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Space) lastInput_.start();
        break;
    }
    default: break;
    }
    // Only watches: every event still goes on to its object.
    return false;
}

} // namespace QM::Screens::Web
