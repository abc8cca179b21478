#pragma once

#include "Architecture/Namespace.h"
#include "Architecture/TransactionDetails/TransactionDetailsAction.h"
#include "Architecture/TransactionDetails/TransactionDetailsEnvironment.h"
#include "Architecture/TransactionDetails/TransactionDetailsState.h"
#include "Core/Reducer.h"

namespace QM::Architecture::TransactionDetails {

// One payment's details: cancel, refund, and keeping the shown payment current.
Reducer<State, Action, Environment> reducer();

// The receipt input pulled into the details, then the details themselves.
Reducer<State, Action, Environment> detailsWithReceiptReducer();

} // namespace QM::Architecture::TransactionDetails
