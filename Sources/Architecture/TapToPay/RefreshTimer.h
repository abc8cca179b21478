#pragma once

#include <memory>

#include "Core/Clock.h"

namespace QM::TapToPay {

// The repeating token-refresh timer of a flow. The reducer makes it and an effect starts it.
// It stops when invalidated and also when the last state holding it goes away, so a flow
// that is never closed leaves no timer behind.
class RefreshTimer {
public:
    RefreshTimer() = default;
    ~RefreshTimer() { invalidate(); }
    RefreshTimer(const RefreshTimer&) = delete;
    RefreshTimer& operator=(const RefreshTimer&) = delete;

    void start(std::shared_ptr<Timer> timer) {
        invalidate();
        timer_ = std::move(timer);
    }
    void invalidate() {
        if (timer_) timer_->invalidate();
    }
    bool isValid() const { return timer_ && timer_->isValid(); }

private:
    std::shared_ptr<Timer> timer_;
};

} // namespace QM::TapToPay
