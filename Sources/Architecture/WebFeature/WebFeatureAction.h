/*
 * The events of a web feature's flow, one struct per case, in the Action variant its reducer
 * visits.
 */
#pragma once

#include <optional>
#include <variant>

#include <QUrl>

#include <Quillmark/Login.h>

#include "API/APIError.h"
#include "API/Models/LoginResponse.h"
#include "Architecture/Namespace.h"
#include <Quillmark/Result.h>

namespace QM::Architecture::WebFeature {

// Every event that can change a web feature's state, one struct per case.
namespace Actions {
// Runs the host's dismiss with this reason.
struct CloseWebFeature {
    DismissalReason reason;
    friend bool operator==(const CloseWebFeature&, const CloseWebFeature&) = default;
};
// On failure, a loading screen that starts PerformLogin again; on success, the page is shown after
// the minimum loading time.
struct ReceiveLogin {
    Result<LoginResponse, APIError> result;
    friend bool operator==(const ReceiveLogin&, const ReceiveLogin&) = default;
};
// Without a URL, loading ends and no page opens.
struct GoToURL {
    std::optional<QUrl> url;
    friend bool operator==(const GoToURL&, const GoToURL&) = default;
};
// Records the start time, shows the loading screen and logs in.
struct PerformLogin {
    friend bool operator==(const PerformLogin&, const PerformLogin&) = default;
};
} // namespace Actions

using Action = std::variant<Actions::CloseWebFeature, Actions::ReceiveLogin, Actions::GoToURL, Actions::PerformLogin>;

} // namespace QM::Architecture::WebFeature
