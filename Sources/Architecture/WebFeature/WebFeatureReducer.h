#pragma once

#include "Architecture/Namespace.h"
#include "Architecture/WebFeature/WebFeatureAction.h"
#include "Architecture/WebFeature/WebFeatureConfiguration.h"
#include "Architecture/WebFeature/WebFeatureEnvironment.h"
#include "Architecture/WebFeature/WebFeatureKind.h"
#include "Architecture/WebFeature/WebFeatureState.h"
#include "Core/Reducer.h"
#include "Core/Store.h"

namespace QM::Architecture::WebFeature {

using WebFeatureReducer = Reducer<State, Action, Environment>;
using WebFeatureStore = Store<State, Action, Environment>;

// A web feature's logic: log in with the kind's entry point behind the kind's loading
// screen, hold it up for the support content's minimum time, then ask for the page
// with the bearer token in its URL. Reads only the configuration's kind.
WebFeatureReducer reducer(const WebFeatureConfiguration& feature);

namespace Effects {
// Logs in (reason first) and sends receiveLogin with the outcome as it came.
Effect<Action> login(const Environment& environment, LoginEntryPoint entryPoint);
// Waits out `delay` (nothing when negative), then sends goToURL with the kind's page URL
// carrying the client's token as it is then.
Effect<Action> showFeature(const Environment& environment, Kind kind, LoginResponse response, Clock::Duration delay);
} // namespace Effects

// The kind's page from the login response with `token` as the value of every "qm-auth"
// query item it carries; nil when the response has none or it cannot be rebuilt.
std::optional<QUrl> pageURL(const LoginResponse& response, Kind kind, const std::optional<QString>& token);

} // namespace QM::Architecture::WebFeature
