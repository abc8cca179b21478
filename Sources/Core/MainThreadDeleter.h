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
    template <class T>
    void operator()(T* object) const {
        QCoreApplication* app = QCoreApplication::instance();
        // With no application there is no main loop to hand the object to.
        if (!app || QThread::currentThread() == app->thread()) {
            delete object;
            return;
        }
        // An application that goes before its loop runs this keeps the object: a leak at exit, never a
        // death on the wrong thread.
        QMetaObject::invokeMethod(
            app, [object] { delete object; }, Qt::QueuedConnection);
    }
};

template <class T, class... Args>
std::shared_ptr<T> makeMainThreadShared(Args&&... args) {
    return std::shared_ptr<T>(new T(std::forward<Args>(args)...), MainThreadDeleter{});
}

} // namespace QM::Core
