#include "Core/Network/DeadlineAlarm.h"

#include <chrono>
#include <utility>

#include "Core/Namespace.h"

namespace QM::Core {

DeadlineAlarm::DeadlineAlarm(QObject* parent) : QObject(parent) {
    timer_.setSingleShot(true);
    timer_.setTimerType(Qt::PreciseTimer);
    timer_.callOnTimeout([this] {
        if (!deadline_.hasExpired()) return arm();
        // Moved out first: the action may start this alarm again, or end its owner.
        const auto action = std::exchange(action_, nullptr);
        if (action) action();
    });
}

void DeadlineAlarm::start(QDeadlineTimer deadline, std::function<void()> action) {
    deadline_ = deadline;
    action_ = std::move(action);
    if (deadline_.isForever()) return timer_.stop();
    arm();
}

void DeadlineAlarm::stop() {
    timer_.stop();
    action_ = nullptr;
}

void DeadlineAlarm::arm() {
    // What is left, rounded up to the next millisecond: the timer then rings at the deadline or
    // after it, and if it still rings early, it is armed again for the rest.
    const qint64 leftNs = qMax<qint64>(deadline_.remainingTimeNSecs(), 0);
    timer_.start(std::chrono::milliseconds((leftNs + 999'999) / 1'000'000));
}

} // namespace QM::Core
