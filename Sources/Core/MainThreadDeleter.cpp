#include "Core/MainThreadDeleter.h"

#include <QEvent>

#include "Core/Namespace.h"

namespace QM::Core {

namespace {
QObject*& made() {
    static QObject* receiver = nullptr;
    return receiver;
}

void runLeft() {
    if (QObject* receiver = made()) QCoreApplication::sendPostedEvents(receiver, QEvent::MetaCall);
}
} // namespace

void MainThreadDeleter::makeReceiver() {
    QCoreApplication* app = QCoreApplication::instance();
    if (made() || !app || QThread::currentThread() != app->thread()) return;
    made() = new QObject; // lives as long as the process, on the main thread
}

QObject* MainThreadDeleter::receiver() { return made() ? made() : QCoreApplication::instance(); }

void MainThreadDeleter::runLeftBeforeApplicationEnds() {
    // Added once per application: post routines run, and are forgotten, as each one goes. Added
    // again (it may be from two threads at once), it runs once more, finding nothing left.
    qRemovePostRoutine(runLeft);
    qAddPostRoutine(runLeft);
}

} // namespace QM::Core
