#pragma once

#include "Architecture/TapToPay/TapToPayAction.h"
#include "Architecture/TapToPay/TapToPayEnvironment.h"
#include "Architecture/TapToPay/TapToPayState.h"
#include "Core/Reducer.h"

namespace QM::TapToPay {

using TapToPayReducer = Reducer<State, Action, Environment>;

// The flow's main reducer: login, status, processor set-up, charge, sale, transactions, settings.
TapToPayReducer coreReducer();
// Turns the charge into a TransactionSetup and starts the sale or the manual card payment.
TapToPayReducer transactionStartReducer();
// The one reducer of the Tap to Pay store: the start reducer, the postsale and details
// domains, then the core reducer.
TapToPayReducer reducer();
// Logs every action and posts it as a notification named by its description, then
// userActivity, before the wrapped reducer runs.
TapToPayReducer loggingActions(TapToPayReducer reducer);

} // namespace QM::TapToPay
