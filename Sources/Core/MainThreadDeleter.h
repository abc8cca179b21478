#pragma once

#include <memory>
#include <utility>

#include <QCoreApplication>
#include <QMetaObject>
#include <QThread>

#include "Core/Namespace.h"

namespace QM::Core {

// Ends a shared object on the main thread, whichever thread lets go of it last. An outside
// library's thread may hold the last reference to an object that holds timers, continuations or
// the flow's clients, and none of those may die there.
struct MainThreadDeleter {
    // The deletions handed to the main thread that its loop has not run yet run as the
    // application goes.
    static void runLeftBeforeApplicationEnds();
    // What the deletions are handed to: an object of the main thread's of their own, so that
    // running those left runs nothing else; made on the main thread as the first object is.
    static QObject* receiver();
    static void makeReceiver();

    template <class T>
    void operator()(T* object) const {
        QCoreApplication* app = QCoreApplication::instance();
        // With no application there is no main loop to hand the object to.
        if (!app || QThread::currentThread() == app->thread()) {
            delete object;
            return;
        }
        // An application that goes before its loop runs this still runs it, first thing as it goes;
        // one let go of after that is kept: a leak at exit, never a death on the wrong thread.
        QMetaObject::invokeMethod(
            receiver(), [object] { delete object; }, Qt::QueuedConnection);
        runLeftBeforeApplicationEnds();
    }
};

template <class T, class... Args>
std::shared_ptr<T> makeMainThreadShared(Args&&... args) {
    MainThreadDeleter::makeReceiver();
    return std::shared_ptr<T>(new T(std::forward<Args>(args)...), MainThreadDeleter{});
}

} // namespace QM::Core
