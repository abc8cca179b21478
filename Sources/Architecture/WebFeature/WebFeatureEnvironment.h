#pragma once

#include <functional>
#include <memory>

#include <Quillmark/Login.h>

#include "API/QuillmarkAPI.h"
#include "Core/Clock.h"
#include "Support/Content/Settings.h"

namespace QM::WebFeature {

// The services of one web feature, made by its entry.
struct Environment {
    std::shared_ptr<QuillmarkAPI> api;
    // Dismisses the feature's screens, then hands the reason to the host.
    std::function<void(DismissalReason)> dismiss;
    std::shared_ptr<Clock> clock = SystemClock::shared();
    // The support package's minimum loading time of a flow, read when the login answers.
    std::function<Clock::Duration(Support::LoadingFlow)> minimumDuration = defaultMinimumDuration;

    static Clock::Duration defaultMinimumDuration(Support::LoadingFlow flow);
};

} // namespace QM::WebFeature
