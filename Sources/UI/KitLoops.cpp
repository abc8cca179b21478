#include "UI/KitLoops.h"

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QChildEvent>
#include <QDialog>
#include <QDrag>
#include <QEvent>
#include <QMenu>
#include <QThread>

#include <algorithm>
#include <utility>

#include "Core/HostCall.h"
#include "UI/Belonging.h"
#include "UI/Namespace.h"
#include "UI/ViewController.h"

namespace QM::UI {

namespace {
int loopLevel() { return QThread::currentThread()->loopLevel(); }

// A window that may run a loop of its own: a dialog or a menu opened over a kit widget.
bool mayRunALoop(const QWidget* window) {
    if (!window->isWindow() || (!qobject_cast<const QDialog*>(window) && !qobject_cast<const QMenu*>(window)))
        return false;
    return ViewController::of(window->parentWidget()) != nullptr;
}

// How often a waiting deletion is looked at again when no loop blocks to say it is idle (code
// that turns the loop by hand); each look is cheap.
constexpr int retryMs = 10;
} // namespace

KitLoops& KitLoops::shared() {
    static KitLoops* loops = new KitLoops;
    // Watched from the application's events: a new application object is watched anew.
    static QPointer<QCoreApplication> watched;
    if (QCoreApplication* application = QCoreApplication::instance(); application && watched != application) {
        watched = application;
        application->installEventFilter(loops);
        connect(application, &QCoreApplication::aboutToQuit, loops, &KitLoops::deleteWaiting);
    }
    return *loops;
}

KitLoops::KitLoops() {
    retry_.setInterval(retryMs);
    connect(&retry_, &QTimer::timeout, this, &KitLoops::retry);
}

bool KitLoops::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::ChildAdded && watched->isWidgetType()) {
        // A drag is made with the widget it leaves from as its parent, which sees it added while
        // it is still being made: whether it is a drag is looked at later.
        QObject* child = static_cast<QChildEvent*>(event)->child();
        if (!child->isWidgetType() && ViewController::of(static_cast<QWidget*>(watched))) {
            // The children added before it are made by now.
            drags_.removeIf([](const Dragged& d) { return !qobject_cast<QDrag*>(d.drag.data()); });
            drags_.append({child, loopLevel()});
        }
        return false;
    }
    if (event->type() != QEvent::Show || !watched->isWidgetType()) return false;
    auto* window = static_cast<QWidget*>(watched);
    if (!mayRunALoop(window)) return false;
    forget();
    // exec() shows the window before its loop starts: the loop, if any, runs one level deeper.
    opened_.append({window, loopLevel()});
    return false;
}

void KitLoops::forget() {
    const int level = loopLevel();
    opened_.removeIf([level](const Opened& o) { return (!o.window || !o.window->isVisible()) && level <= o.level; });
    // Made by now: what is not a drag runs no loop of its own. A drag is kept while it lives, as
    // its loop may start at any time after it is made.
    drags_.removeIf([](const Dragged& d) { return !qobject_cast<QDrag*>(d.drag.data()); });
}

bool KitLoops::loopMayRun() {
    if (Core::HostCall::loopRuns() || holding_ > 0) return true;
    forget();
    // A loop a dialog or menu of the kit opened (or one opened from it) has not returned yet.
    // Which kit widget is under it is not known, so it holds back every deletion.
    const int level = loopLevel();
    return std::any_of(opened_.cbegin(), opened_.cend(), [level](const Opened& o) { return level > o.level; }) ||
           std::any_of(drags_.cbegin(), drags_.cend(), [level](const Dragged& d) { return level > d.level; });
}

void KitLoops::endLoopsInside(QWidget* widget) {
    // The innermost first. Hidden, a dialog or menu run with exec() leaves its loop; hiding is not
    // closing, so one that deletes itself on close is not deleted under its own loop.
    for (auto it = opened_.rbegin(); it != opened_.rend(); ++it)
        if (it->window && it->window->isVisible() && belongsTo(widget, it->window)) it->window->hide();
    // Qt runs one drag at a time; one that left from inside the widget is cancelled.
    const int level = loopLevel();
    for (const Dragged& d : std::as_const(drags_)) {
        auto* drag = qobject_cast<QDrag*>(d.drag.data());
        if (drag && level > d.level && belongsTo(widget, qobject_cast<QWidget*>(drag->source()))) QDrag::cancel();
    }
}

void KitLoops::deleteWhenOut(QObject* object) {
    if (!object) return;
    auto* widget = qobject_cast<QWidget*>(object);
    if (!widget || !loopMayRun()) {
        object->deleteLater();
        return;
    }
    widget->hide();
    endLoopsInside(widget);
    if (!waiting_.contains(object)) waiting_.append(object);
    if (!retry_.isActive()) {
        retry_.start();
        // A loop about to wait for events has nothing of its own on the stack above it.
        if (auto* dispatcher = QAbstractEventDispatcher::instance(thread()))
            connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock, this, &KitLoops::retry, Qt::UniqueConnection);
    }
}

void KitLoops::rescueChildren(QWidget* dying) {
    if (!dying || !loopMayRun()) return;
    auto* rest = new QWidget;
    rest->setObjectName(QStringLiteral("kitWidgetsEnding"));
    // Only the widgets: the other objects a widget holds watch it, and go with it.
    for (QObject* child : dying->children())
        if (auto* w = qobject_cast<QWidget*>(child)) w->setParent(rest, w->windowFlags());
    deleteWhenOut(rest);
}

void KitLoops::deleteWaiting() { endWaiting(Now::yes); }

void KitLoops::retry() { endWaiting(Now::no); }

void KitLoops::endWaiting(Now now) {
    waiting_.removeAll(nullptr);
    if (loopMayRun()) return;
    retry_.stop();
    if (auto* dispatcher = QAbstractEventDispatcher::instance(thread()))
        disconnect(dispatcher, &QAbstractEventDispatcher::aboutToBlock, this, &KitLoops::retry);
    const QList<QPointer<QObject>> going = std::exchange(waiting_, {});
    for (const auto& object : going) {
        if (!object) continue;
        if (now == Now::yes) delete object.data();
        else object->deleteLater();
    }
}

} // namespace QM::UI
