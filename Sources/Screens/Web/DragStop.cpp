#include "Screens/Web/DragStop.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QDrag>
#include <QThread>

#include "Screens/Namespace.h"

namespace QM::Screens::Web {

namespace {

int loopLevel() { return QThread::currentThread()->loopLevel(); }

// What the merchant does with keys, pointer, wheel, touch or pen; not the pointer's crossings,
// which only tell where it is.
bool isTheMerchants(QEvent::Type type) {
    switch (type) {
    case QEvent::ShortcutOverride:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::InputMethod:
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
    case QEvent::Wheel:
    case QEvent::ContextMenu:
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
    case QEvent::TouchCancel:
    case QEvent::TabletPress:
    case QEvent::TabletMove:
    case QEvent::TabletRelease:
    case QEvent::NativeGesture: return true;
    default: return false;
    }
}

} // namespace

void DragStop::watch(QObject* child) {
    if (child->isWidgetType() || !QAbstractEventDispatcher::instance()) return;
    new DragStop(child); // it deletes itself once the child is judged, or its drag's loop is over
}

DragStop::DragStop(QObject* child) : child_(child), madeAtLevel_(loopLevel()) {
    // As a turn begins, Qt's dispatchers tell one of these first (glib's that it may block, the
    // plain one that it is awake), before they hand out any event of the turn.
    auto* dispatcher = QAbstractEventDispatcher::instance();
    connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock, this, [this] { turnBegins(true); });
    connect(dispatcher, &QAbstractEventDispatcher::awake, this, [this] { turnBegins(false); });
}

void DragStop::turnBegins(bool mayWait) {
    const int level = loopLevel();
    if (stoppedAtLevel_ >= 0) {
        // The drag's loop was told to end with the turn it was cancelled in: a loop that waits at
        // its level is another one (a dialog opened as the drag returned), whose input is its own.
        // A pass of events asked for within that turn waits for none.
        if (level < stoppedAtLevel_ || (mayWait && level == stoppedAtLevel_)) finish();
        return;
    }
    if (level <= madeAtLevel_ || !qobject_cast<QDrag*>(child_.data())) {
        finish();
        return;
    }
    // The drag's loop: cancelled, it ends after this turn. The drag's own filter of the
    // merchant's keys and pointer goes with it, so this one holds them for the rest of the turn.
    QDrag::cancel();
    stoppedAtLevel_ = level;
    QCoreApplication::instance()->installEventFilter(this);
}

bool DragStop::eventFilter(QObject*, QEvent* event) {
    const int level = loopLevel();
    if (level < stoppedAtLevel_) {
        finish();
        return false;
    }
    // A deeper loop (a dialog something of the turn opened) keeps its input.
    if (level > stoppedAtLevel_ || !isTheMerchants(event->type())) return false;
    // Taken, so that no shortcut runs on it either.
    if (event->type() == QEvent::ShortcutOverride) event->accept();
    return true;
}

void DragStop::finish() {
    QCoreApplication::instance()->removeEventFilter(this);
    disconnect(QAbstractEventDispatcher::instance(), nullptr, this, nullptr);
    deleteLater();
}

} // namespace QM::Screens::Web
