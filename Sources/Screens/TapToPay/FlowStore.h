#pragma once

#include <memory>

#include "Architecture/TapToPay/TapToPayReducer.h"
#include "Core/Store.h"

namespace QM::Screens {

// The Tap to Pay flow's store, as every screen of the flow holds it.
using FlowStore = Store<TapToPay::State, TapToPay::Action, TapToPay::Environment>;
using FlowStorePtr = std::shared_ptr<FlowStore>;

} // namespace QM::Screens
