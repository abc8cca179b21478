#include "SupportScreens/Common/ViewedScreenTimer.h"

#include "Architecture/Analytics/Analytics.h"

namespace QM::Support {

void ViewedScreenTimer::trackViewedScreen() const {
    const double seconds = appeared_ ? double(appeared_->msecsTo(clock_->now())) / 1000.0 : 0.0;
    Analytics::shared().track(AnalyticsEvents::ViewedScreen{screen_, seconds});
}

} // namespace QM::Support
