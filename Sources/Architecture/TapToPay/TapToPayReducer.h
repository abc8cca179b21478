#pragma once

#include "Architecture/Namespace.h"
#include "Architecture/TapToPay/TapToPayAction.h"
#include "Architecture/TapToPay/TapToPayEnvironment.h"
#include "Architecture/TapToPay/TapToPayState.h"
#include "Core/Reducer.h"

namespace QM::Architecture::TapToPay {

using TapToPayReducer = Reducer<State, Action, Environment>;

// The flow's own logic: one reduce overload per action (TapToPayReduce.h).
TapToPayReducer coreReducer();
// The one reducer of the Tap to Pay store: the postsale and details domains in place, then
// the core reducer, which so sees what the child domains made of their actions.
TapToPayReducer reducer();
// Logs every action and posts it as a notification named by its description, then
// userActivity, before the wrapped reducer runs.
TapToPayReducer loggingActions(TapToPayReducer reducer);

} // namespace QM::Architecture::TapToPay
