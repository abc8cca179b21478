#pragma once

#include "Architecture/TapToPay/TapToPayEnvironment.h"
#include "Architecture/TransactionDetails/TransactionDetailsAction.h"
#include "Architecture/TransactionDetails/TransactionDetailsState.h"
#include "Core/Reducer.h"

namespace QM::TransactionDetails {

// One payment's details: cancel, refund, and keeping the shown payment current.
Reducer<State, Action, TapToPay::Environment> reducer();

// The receipt input pulled into the details, then the details themselves.
Reducer<State, Action, TapToPay::Environment> detailsWithReceiptReducer();

} // namespace QM::TransactionDetails
