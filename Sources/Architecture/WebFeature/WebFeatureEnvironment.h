#pragma once

#include <functional>
#include <memory>

#include <Quillmark/Login.h>

#include "API/BackendClient.h"
#include "Architecture/Namespace.h"
#include "Core/Unimplemented.h"
#include "Core/UnimplementedClock.h"
#include "SupportContent/Settings.h"

namespace QM::Architecture::WebFeature {

// The services of one web feature, made by its entry (the live values) or by a test; one never
// given reports itself by name when used.
struct Environment {
    BackendClient api;
    // Dismisses the feature's screens, then hands the reason to the host.
    std::function<void(DismissalReason)> dismiss;
    std::shared_ptr<Clock> clock = UnimplementedClock::make();
    // The support package's minimum loading time of a flow, read when the login answers.
    std::function<Clock::Duration(SupportContent::LoadingFlow)> minimumDuration = [](SupportContent::LoadingFlow) {
        Unimplemented::report(QStringLiteral("WebFeature.minimumDuration"));
        return Clock::Duration(0);
    };
};

} // namespace QM::Architecture::WebFeature
