#pragma once

#include "Core/Clock.h"
#include "Core/Namespace.h"

namespace QM::Core {

// The clock of an environment that was never given one: every use is reported by name; waits
// end at once and timers never fire.
class UnimplementedClock final : public Clock {
public:
    static std::shared_ptr<Clock> make() { return std::make_shared<UnimplementedClock>(); }

    QDateTime now() const override;
    using Clock::sleep;
    QCoro::Task<> sleep(Duration duration, std::shared_ptr<Lifetime> lifetime) override;
    std::shared_ptr<Timer> makeTimer(Duration interval, bool repeats, std::function<void()> fire) override;
};

} // namespace QM::Core
