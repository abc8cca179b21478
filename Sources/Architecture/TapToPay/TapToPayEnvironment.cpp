#include "Architecture/TapToPay/TapToPayEnvironment.h"

#include "SupportContent/PackageManager.h"

namespace QM::TapToPay {

double Environment::defaultMinimumLoadingTime() {
    const auto minimum = Support::Package::Manager::shared().minimumDuration(Support::LoadingFlow::tapToPay);
    return static_cast<double>(minimum.count()) / 1000.0;
}

} // namespace QM::TapToPay
