#include "Core/WorkPool.h"

#include <QCoreApplication>
#include <QPointer>
#include <QThreadPool>

#include "Core/Namespace.h"
#include "Platform/Application/ApplicationExit.h"

namespace QM::Core {

namespace {
QThreadPool& pool() {
    static QThreadPool* threads = [] {
        auto* made = new QThreadPool;
        made->setObjectName(QStringLiteral("quillmarkWork"));
        return made;
    }();
    return *threads;
}

void waitForTheWork() { pool().waitForDone(); }
} // namespace

QThreadPool& WorkPool::shared() {
    // The work ends as the application does, as its own pool's does, and as the process ends
    // with the application standing; once for each application.
    static QPointer<QCoreApplication> watched;
    if (QCoreApplication* application = QCoreApplication::instance(); application && watched != application) {
        watched = application;
        qAddPostRoutine(waitForTheWork);
        Platform::runAtProcessEnd(waitForTheWork);
    }
    return pool();
}

} // namespace QM::Core
