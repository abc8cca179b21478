#pragma once

#include <memory>
#include <optional>

#include <QDateTime>

#include "Architecture/Analytics/TrackedScreen.h"
#include "Core/Clock.h"
#include "SupportScreens/Common/Tracker.h"
#include "SupportScreens/Namespace.h"

namespace QM::SupportScreens {

// Records when a support article or video appeared and reports, when it goes, how
// long it was up (0 when no appearance was recorded).
class ViewedScreenTimer {
public:
    ViewedScreenTimer(TrackedScreen screen, std::shared_ptr<Clock> clock, Tracker tracker)
        : screen_(std::move(screen)), clock_(std::move(clock)), tracker_(std::move(tracker)) {}

    void recordAppearance() { appeared_ = clock_->now(); }
    void trackViewedScreen() const;

private:
    TrackedScreen screen_;
    std::shared_ptr<Clock> clock_;
    std::optional<QDateTime> appeared_;
    Tracker tracker_;
};

} // namespace QM::SupportScreens
