/*
 * Sends a ViewedScreen event timed as milliseconds since the recorded appearance over 1000, so
 * 2500 ms reports 2.5.
 */
#include "SupportScreens/Common/ViewedScreenTimer.h"

#include "SupportScreens/Namespace.h"

namespace QM::SupportScreens {

void ViewedScreenTimer::trackViewedScreen() const {
    const double seconds = appeared_ ? double(appeared_->msecsTo(clock_->now())) / 1000.0 : 0.0;
    tracker_.track(AnalyticsEvents::ViewedScreen{screen_, seconds});
}

} // namespace QM::SupportScreens
