#include "Core/HostCall.h"

#include <QCoreApplication>
#include <QList>
#include <QThread>

#include "Core/Namespace.h"

namespace QM::Core {

namespace {
// The levels of the calls under way, outermost first.
QList<int>& calls() {
    static QList<int> levels;
    return levels;
}

bool onMainThread() {
    auto* application = QCoreApplication::instance();
    return application && QThread::currentThread() == application->thread();
}
} // namespace

HostCall::HostCall() {
    if (!onMainThread()) return;
    level_ = QThread::currentThread()->loopLevel();
    calls().append(level_);
}

HostCall::~HostCall() {
    if (level_ >= 0 && !calls().isEmpty()) calls().removeLast();
}

bool HostCall::loopRuns() {
    // Calls nest: the outermost was made at the lowest level.
    return !calls().isEmpty() && QThread::currentThread()->loopLevel() > calls().first();
}

} // namespace QM::Core
