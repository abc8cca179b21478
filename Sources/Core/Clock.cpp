/*
 * Implements the two clocks: a system clock over Qt timers, and a test clock whose time moves only
 * through advance. SystemClock::sleep suspends the calling coroutine on an awaiter that holds a
 * single-shot QTimer and also resumes early when the given lifetime ends. TestClock keeps its
 * sleeping coroutines in a list and its timers as weak references. advance repeatedly picks the
 * earliest due sleeper or timer, moves now_ to its deadline and resumes or fires it, so a sleep or
 * timer made inside a callback is still handled by the same advance. A lifetime ending takes a
 * sleeper out of the list through wake.
 */
#include "Core/Clock.h"

#include <algorithm>

#include <QTimer>

#include "Core/Namespace.h"

namespace QM::Core {

namespace {

// Resumes once: on the timer, or earlier when the lifetime ends, which also stops the timer,
// so nothing of the wait is left behind. Copyable, since the coroutine machinery may copy an
// awaiter it is given; the copies share the timer.
struct TimerAwaiter {
    std::chrono::milliseconds duration;
    std::shared_ptr<Lifetime> lifetime;
    std::shared_ptr<Subscription> ended = std::make_shared<Subscription>();
    std::shared_ptr<QTimer> timer = std::make_shared<QTimer>();

    // With no positive wait or an already ended lifetime there is no suspension: no timer starts,
    // and await_resume cancels an empty subscription.
    bool await_ready() const noexcept { return duration.count() <= 0 || (lifetime && lifetime->hasEnded()); }
    void await_suspend(std::coroutine_handle<> handle) {
        // The flag is shared by the timeout path and the lifetime-end path, so whichever comes
        // first resumes the coroutine and the other does nothing.
        auto woken = std::make_shared<bool>(false);
        auto wake = [woken, handle] {
            if (std::exchange(*woken, true)) return;
            handle.resume();
        };
        timer->setSingleShot(true);
        QObject::connect(timer.get(), &QTimer::timeout, wake);
        timer->start(duration);
        if (lifetime) {
            *ended = lifetime->onEnd([timer = timer.get(), wake] {
                timer->stop();
                wake();
            });
        }
    }
    // Dropping the lifetime subscription after the wake means a later end of that lifetime cannot
    // stop or wake a wait that is already over.
    void await_resume() { ended->cancel(); }
};

class QtTimer final : public Timer {
public:
    QtTimer(std::chrono::milliseconds interval, bool repeats, std::function<void()> fire) {
        timer_.setInterval(interval);
        timer_.setSingleShot(!repeats);
        // The connection belongs to timer_, a member, so it is gone once this object is destroyed.
        QObject::connect(&timer_, &QTimer::timeout, [this, fire = std::move(fire)] {
            // A single-shot timer becomes invalid before its callback runs, so the callback sees
            // isValid false; a repeating one stays valid until invalidate.
            if (timer_.isSingleShot()) valid_ = false;
            fire();
        });
        timer_.start();
    }
    void invalidate() override {
        valid_ = false;
        timer_.stop();
    }
    bool isValid() const override { return valid_; }

private:
    QTimer timer_;
    bool valid_ = true;
};

} // namespace

std::shared_ptr<Clock> SystemClock::shared() {
    // One instance per process, made on first call and shared by every caller.
    static std::shared_ptr<Clock> instance = std::make_shared<SystemClock>();
    return instance;
}

QDateTime SystemClock::now() const { return QDateTime::currentDateTimeUtc(); }

QCoro::Task<> SystemClock::sleep(Duration duration, std::shared_ptr<Lifetime> lifetime) {
    TimerAwaiter awaiter{duration, std::move(lifetime)};
    co_await awaiter;
}

std::shared_ptr<Timer> SystemClock::makeTimer(Duration interval, bool repeats, std::function<void()> fire) {
    return std::make_shared<QtTimer>(interval, repeats, std::move(fire));
}

class TestClock::ManualTimer final : public Timer {
public:
    ManualTimer(QDateTime next, Duration interval, bool repeats, std::function<void()> fire)
        : next(std::move(next)), interval(interval), repeats(repeats), fire(std::move(fire)) {}
    void invalidate() override { valid = false; }
    bool isValid() const override { return valid; }

    QDateTime next;
    Duration interval;
    bool repeats;
    std::function<void()> fire;
    bool valid = true;
};

struct TestClock::SleepAwaiter {
    TestClock* clock;
    QDateTime deadline;
    std::shared_ptr<Lifetime> lifetime;
    std::shared_ptr<Subscription> ended = std::make_shared<Subscription>();

    // A deadline not after the current time, or an already ended lifetime, continues without
    // suspending.
    bool await_ready() const noexcept { return deadline <= clock->now_ || (lifetime && lifetime->hasEnded()); }
    void await_suspend(std::coroutine_handle<> handle) {
        // The order number breaks ties between equal deadlines in advance.
        clock->sleepers_.push_back({deadline, clock->nextOrder_++, handle});
        // A lifetime end resumes the sleeper at once, without moving now_.
        if (lifetime) *ended = lifetime->onEnd([clock = clock, handle] { clock->wake(handle); });
    }
    void await_resume() { ended->cancel(); }
};

void TestClock::wake(std::coroutine_handle<> handle) {
    const auto it =
        std::find_if(sleepers_.begin(), sleepers_.end(), [&](const Sleeper& s) { return s.handle == handle; });
    // The handle is already out of the list when advance has resumed it, so a late wake does
    // nothing.
    if (it == sleepers_.end()) return;
    sleepers_.erase(it);
    handle.resume();
}

TestClock::TestClock(QDateTime start) : now_(std::move(start)) {}

QCoro::Task<> TestClock::sleep(Duration duration, std::shared_ptr<Lifetime> lifetime) {
    // A named awaiter: GCC 12 mishandles non-trivial temporaries inside co_await.
    SleepAwaiter awaiter{this, now_.addMSecs(duration.count()), std::move(lifetime)};
    co_await awaiter;
}

std::shared_ptr<Timer> TestClock::makeTimer(Duration interval, bool repeats, std::function<void()> fire) {
    // The first firing is one interval after the current time.
    auto timer = std::make_shared<ManualTimer>(now_.addMSecs(interval.count()), interval, repeats, std::move(fire));
    timers_.push_back(timer);
    return timer;
}

void TestClock::advance(Duration duration) {
    const QDateTime target = now_.addMSecs(duration.count());
    for (;;) {
        // The earliest due sleeper or timer fires first; ties keep creation order.
        auto sleeper = std::min_element(sleepers_.begin(), sleepers_.end(), [](const Sleeper& a, const Sleeper& b) {
            return a.deadline < b.deadline || (a.deadline == b.deadline && a.order < b.order);
        });
        std::shared_ptr<ManualTimer> timer;
        // A timer nobody holds any more is skipped. Among equal times the one earlier in the list
        // wins, because the comparison is strict.
        for (auto& weak : timers_) {
            auto t = weak.lock();
            if (t && t->valid && (!timer || t->next < timer->next)) timer = t;
        }
        const bool sleeperDue = sleeper != sleepers_.end() && sleeper->deadline <= target;
        const bool timerDue = timer && timer->next <= target;
        if (!sleeperDue && !timerDue) break;
        // A sleeper wins a tie with a timer.
        if (sleeperDue && (!timerDue || sleeper->deadline <= timer->next)) {
            // The sleeper is copied and erased before it resumes, because the resumed coroutine
            // may sleep again and change the list.
            const Sleeper due = *sleeper;
            sleepers_.erase(sleeper);
            // Taking the max keeps time from ever going backwards.
            now_ = std::max(now_, due.deadline);
            due.handle.resume();
        } else {
            now_ = std::max(now_, timer->next);
            // A repeating timer steps by at least 1 ms. With interval 0 and next T, the next
            // firing is T+1ms, so one advance cannot loop forever.
            if (timer->repeats) timer->next = timer->next.addMSecs(std::max<qint64>(1, timer->interval.count()));
            else timer->valid = false;
            // The callback runs after the timer's state is updated, so it may invalidate the timer
            // or make new ones.
            timer->fire();
        }
    }
    // Timers that are released or invalid are pruned.
    std::erase_if(timers_, [](const std::weak_ptr<ManualTimer>& w) {
        auto t = w.lock();
        return !t || !t->valid;
    });
    // The clock ends at the target even when nothing fired. For example, advance(5s) with one
    // sleeper due at +2s resumes it at +2s and then sets the time to +5s.
    now_ = std::max(now_, target);
}

} // namespace QM::Core
