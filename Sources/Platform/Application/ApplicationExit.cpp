#include "Platform/Application/ApplicationExit.h"

#include <QCoreApplication>
#include <QList>
#include <QNetworkReply>
#include <QPointer>
#include <QThread>

#include "Platform/Namespace.h"

namespace QM::Platform {

namespace {

QList<QPointer<QObject>>& pending() {
    static QList<QPointer<QObject>> objects;
    return objects;
}

// Requests still in flight end as cancelled, so the code awaiting each one runs to its end
// instead of waiting forever on a reply deleted with its manager. That code resumes on a later
// turn, once Qt is done with the reply; no loop turns here, so the posted calls are delivered
// here. What that code starts in turn, a request that waited for one of these to end among
// them, is cancelled too, some rounds deep.
void cancelRequests(const QPointer<QObject>& object) {
    for (int round = 0; round < 32 && object; ++round) {
        if (object->findChildren<QNetworkReply*>().isEmpty()) return;
        // Some may have finished on the loop's last turn, or in the last round, their code still to
        // resume; a call posted while these are delivered waits for the next round.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::MetaCall);
        if (!object) return;
        QList<QPointer<QNetworkReply>> running;
        for (QNetworkReply* reply : object->findChildren<QNetworkReply*>())
            if (!reply->isFinished()) running.append(reply);
        for (const QPointer<QNetworkReply>& reply : running)
            if (reply) reply->abort();
    }
}

void releasePending() {
    // Last registered, first released: a later object may use an earlier one.
    QList<QPointer<QObject>> objects;
    objects.swap(pending());
    for (auto it = objects.rbegin(); it != objects.rend(); ++it) {
        // An object of another thread is that thread's to delete.
        if (!*it || (*it)->thread() != QThread::currentThread()) continue;
        cancelRequests(*it);
        delete it->data();
    }
}

} // namespace

void releaseBeforeApplicationExit(QObject* object) {
    if (!object) return;
    // Post routines run once per application, first thing in its destructor.
    if (pending().isEmpty()) qAddPostRoutine(releasePending);
    pending().append(object);
}

} // namespace QM::Platform
