#include "Platform/Application/ApplicationExit.h"

#include <QCoreApplication>
#include <QList>
#include <QPointer>
#include <QThread>

namespace QM {

namespace {

QList<QPointer<QObject>>& pending() {
    static QList<QPointer<QObject>> objects;
    return objects;
}

void releasePending() {
    // Last registered, first released: a later object may use an earlier one.
    QList<QPointer<QObject>> objects;
    objects.swap(pending());
    for (auto it = objects.rbegin(); it != objects.rend(); ++it) {
        // An object of another thread is that thread's to delete.
        if (*it && (*it)->thread() == QThread::currentThread()) delete it->data();
    }
}

} // namespace

void releaseBeforeApplicationExit(QObject* object) {
    if (!object) return;
    // Post routines run once per application, first thing in its destructor.
    if (pending().isEmpty()) qAddPostRoutine(releasePending);
    pending().append(object);
}

} // namespace QM
