#include "SupportScreens/Common/ViewedScreenTimer.h"

namespace QM::Support {

void ViewedScreenTimer::trackViewedScreen() const {
    const double seconds = appeared_ ? double(appeared_->msecsTo(clock_->now())) / 1000.0 : 0.0;
    tracker_.track(AnalyticsEvents::ViewedScreen{screen_, seconds});
}

} // namespace QM::Support
