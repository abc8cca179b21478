#include "Platform/Application/ApplicationExit.h"

#include <QCoreApplication>
#include <QList>
#include <QNetworkReply>
#include <QPointer>
#include <QThread>

#include <utility>

#include "Platform/Namespace.h"

namespace QM::Platform {

namespace {

QList<QPointer<QObject>>& pending() {
    static QList<QPointer<QObject>> objects;
    return objects;
}

QList<void (*)()>& routines() {
    static QList<void (*)()> added;
    return added;
}

bool& ending() {
    static bool started = false;
    return started;
}

bool onTheApplicationsThread() {
    auto* application = QCoreApplication::instance();
    return application && application->thread() == QThread::currentThread();
}

// Requests still in flight end as cancelled, so the code awaiting each one runs to its end
// instead of waiting forever on a reply deleted with its manager. That code resumes on a later
// turn, once Qt is done with the reply; no loop turns here, so the posted calls are delivered
// here. What that code starts in turn, a request that waited for one of these to end among
// them, is cancelled too, some rounds deep.
// At the process's end nothing resumes: the code awaiting a reply uses the thread's own storage,
// which is going or gone by then; its replies are aborted once, and what awaits them never runs.
void cancelRequests(const QPointer<QObject>& object, bool resume) {
    if (!resume) {
        for (QNetworkReply* reply : object->findChildren<QNetworkReply*>())
            if (!reply->isFinished()) reply->abort();
        return;
    }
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

void releasePending(bool resume) {
    // Last registered, first released: a later object may use an earlier one.
    QList<QPointer<QObject>> objects;
    objects.swap(pending());
    for (auto it = objects.rbegin(); it != objects.rend(); ++it) {
        // An object of another thread is that thread's to delete.
        if (!*it || (*it)->thread() != QThread::currentThread()) continue;
        cancelRequests(*it, resume);
        delete it->data();
    }
}

void releaseAtApplicationEnd() { releasePending(true); }

// The process ends with the application standing: what the kit runs is ended while all of Qt
// still stands, then its network managers are released, which joins their threads.
void endAtProcessEnd() {
    // A main that returned has destroyed its application, whose end ended all of this.
    if (!onTheApplicationsThread()) return;
    ending() = true;
    const QList<void (*)()> endings = std::exchange(routines(), {});
    const auto runAll = [&endings] {
        for (auto it = endings.rbegin(); it != endings.rend(); ++it) (*it)();
    };
    runAll();
    releasePending(false);
    // What ending the pages or releasing the managers set going (a download that ended handing
    // its answer to the kit's pool to decode) is ended and waited for in its turn: each routine
    // may run again.
    runAll();
}

// std::exit() destroys the objects of the calling thread's own storage first, the last made first,
// and only then runs the exit handlers and destroys the static objects. One made on the
// application's thread once Qt and the engine have made theirs there goes before them: the
// kit's end runs there, where an exit handler would run after Qt's per-thread data had gone and
// a window destroyed then crashed.
struct ProcessEnd {
    ProcessEnd() = default;
    ProcessEnd(const ProcessEnd&) = delete;
    ProcessEnd& operator=(const ProcessEnd&) = delete;
    ~ProcessEnd() { endAtProcessEnd(); }
};

void watchTheProcessEnd() {
    // Made once, on the application's thread: only that thread's end runs it.
    thread_local ProcessEnd watching;
    (void)watching;
}

} // namespace

void releaseBeforeApplicationExit(QObject* object) {
    if (!object) return;
    // Post routines run once per application, first thing in its destructor.
    if (pending().isEmpty()) qAddPostRoutine(releaseAtApplicationEnd);
    pending().append(object);
    if (onTheApplicationsThread()) watchTheProcessEnd();
}

bool processEnding() { return ending(); }

void runAtProcessEnd(void (*routine)()) {
    if (!routine || !onTheApplicationsThread()) return;
    if (!routines().contains(routine)) routines().append(routine);
    watchTheProcessEnd();
}

} // namespace QM::Platform
