#pragma once

#include "Architecture/Namespace.h"
#include "Architecture/Receipt/ReceiptAction.h"
#include "Architecture/Receipt/ReceiptState.h"
#include "Architecture/Receipt/ReceiptEnvironment.h"
#include "Core/Reducer.h"

namespace QM::Architecture::Receipt {

// The receipt input: sends the receipt request and, after a pause, returns the input to
// its idle form or hides it.
Reducer<State, Action, Environment> reducer();

} // namespace QM::Architecture::Receipt
