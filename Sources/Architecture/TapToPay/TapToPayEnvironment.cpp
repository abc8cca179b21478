/*
 * Supplies the live values for the Tap to Pay flow's minimum loading time, read from the support
 * package, and for its analytics.
 */
#include "Architecture/TapToPay/TapToPayEnvironment.h"

#include "SupportContent/PackageManager.h"

namespace QM::TapToPay {

double Environment::defaultMinimumLoadingTime() {
    const auto minimum = Support::Package::Manager::shared().minimumDuration(Support::LoadingFlow::tapToPay);
    // Divides the count by 1000, so a count of 1500 gives 1.5.
    return static_cast<double>(minimum.count()) / 1000.0;
}

std::shared_ptr<Analytics> Environment::sharedAnalytics() {
    // The process-wide wrapper, not owned here.
    return std::shared_ptr<Analytics>(&Analytics::shared(), [](Analytics*) {});
}

} // namespace QM::TapToPay
