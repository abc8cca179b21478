/*
 * The live minimum loading time of a flow, as the shared support package manager gives it.
 */
#include "Architecture/WebFeature/WebFeatureEnvironment.h"

#include "Support/Content/PackageManager.h"

namespace QM::WebFeature {

Clock::Duration Environment::defaultMinimumDuration(Support::LoadingFlow flow) {
    return Support::Package::Manager::shared().minimumDuration(flow);
}

} // namespace QM::WebFeature
