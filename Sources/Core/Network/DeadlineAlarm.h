#pragma once

#include <functional>

#include <QDeadlineTimer>
#include <QObject>
#include <QTimer>

#include "Core/Namespace.h"

namespace QM::Core {

// Runs its action once a deadline has passed, never before. A QTimer alone may fire early (a
// coarse one by up to 5 % of its interval): a request ended so would be reported timed out while
// its time still ran, and the turn it held would pass to the next in line, whose deadline is
// often the same, as if that one still had time to be sent.
class DeadlineAlarm : public QObject {
public:
    explicit DeadlineAlarm(QObject* parent = nullptr);

    // Replaces any earlier deadline and action. A deadline that never ends never rings.
    void start(QDeadlineTimer deadline, std::function<void()> action);
    void stop();

private:
    void arm();

    QTimer timer_;
    QDeadlineTimer deadline_;
    std::function<void()> action_;
};

} // namespace QM::Core
