/*
 * Each call of the unimplemented clock reports its endpoint name, then answers with a harmless
 * value: the epoch, a wait already over, or a timer that is never valid.
 */
#include "Core/UnimplementedClock.h"

#include "Core/Namespace.h"
#include "Core/Unimplemented.h"

namespace QM::Core {

namespace {

class StoppedTimer final : public Timer {
public:
    void invalidate() override {}
    bool isValid() const override { return false; }
};

} // namespace

QDateTime UnimplementedClock::now() const {
    Unimplemented::report(QStringLiteral("Clock.now"));
    // Zero milliseconds since the epoch, in UTC, so callers still get a valid date.
    return QDateTime::fromMSecsSinceEpoch(0, Qt::UTC);
}

QCoro::Task<> UnimplementedClock::sleep(Duration, std::shared_ptr<Lifetime>) {
    Unimplemented::report(QStringLiteral("Clock.sleep"));
    co_return;
}

std::shared_ptr<Timer> UnimplementedClock::makeTimer(Duration, bool, std::function<void()>) {
    Unimplemented::report(QStringLiteral("Clock.makeTimer"));
    return std::make_shared<StoppedTimer>();
}

} // namespace QM::Core
