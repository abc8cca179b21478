#pragma once

#include <chrono>
#include <coroutine>
#include <functional>
#include <memory>
#include <vector>

#include <QDateTime>

#include <qcoro/qcorotask.h>

#include "Core/Lifetime.h"
#include "Core/Namespace.h"

namespace QM::Core {

class Timer {
public:
    virtual ~Timer() = default;
    virtual void invalidate() = 0;
    virtual bool isValid() const = 0;
};

// Time as the domain sees it: injected so that waits of seconds or minutes
// run instantly in tests.
class Clock {
public:
    using Duration = std::chrono::milliseconds;
    virtual ~Clock() = default;

    virtual QDateTime now() const = 0;
    // Waits `duration`, or less when `lifetime` ends first.
    virtual QCoro::Task<> sleep(Duration duration, std::shared_ptr<Lifetime> lifetime) = 0;
    QCoro::Task<> sleep(Duration duration) { return sleep(duration, nullptr); }
    virtual std::shared_ptr<Timer> makeTimer(Duration interval, bool repeats, std::function<void()> fire) = 0;
};

class SystemClock final : public Clock {
public:
    static std::shared_ptr<Clock> shared();

    QDateTime now() const override;
    using Clock::sleep;
    QCoro::Task<> sleep(Duration duration, std::shared_ptr<Lifetime> lifetime) override;
    std::shared_ptr<Timer> makeTimer(Duration interval, bool repeats, std::function<void()> fire) override;
};

// A clock that moves only when told; sleepers and timers fire in deadline order.
class TestClock final : public Clock, public std::enable_shared_from_this<TestClock> {
public:
    explicit TestClock(QDateTime start = QDateTime(QDate(2026, 1, 1), QTime(12, 0), Qt::UTC));

    QDateTime now() const override { return now_; }
    using Clock::sleep;
    QCoro::Task<> sleep(Duration duration, std::shared_ptr<Lifetime> lifetime) override;
    std::shared_ptr<Timer> makeTimer(Duration interval, bool repeats, std::function<void()> fire) override;

    void advance(Duration duration);
    std::size_t pendingSleepers() const { return sleepers_.size(); }

private:
    struct Sleeper {
        QDateTime deadline;
        std::uint64_t order;
        std::coroutine_handle<> handle;
    };
    void wake(std::coroutine_handle<> handle);
    class ManualTimer;
    struct SleepAwaiter;

    QDateTime now_;
    std::uint64_t nextOrder_ = 0;
    std::vector<Sleeper> sleepers_;
    std::vector<std::weak_ptr<ManualTimer>> timers_;
};

} // namespace QM::Core
