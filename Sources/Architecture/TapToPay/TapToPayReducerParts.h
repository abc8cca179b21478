#pragma once

#include <optional>

#include "Architecture/Analytics/AnalyticsError.h"
#include "Architecture/TapToPay/TapToPayEffects.h"
#include "Architecture/TapToPay/TapToPayReducer.h"

// The pieces of the core reducer, one per stretch of the flow. Each returns nothing for an
// action it does not handle, or the handled action's optional effect.
namespace QM::TapToPay::Parts {

using Handled = std::optional<std::optional<TapToPayEffect>>;

// Reports an unexpected failure with the place in the domain's sources that met it.
void trackInternalError(const AnalyticsError& error, const char* file, int line);
#define QM_TRACK_INTERNAL_ERROR(error) ::QM::TapToPay::Parts::trackInternalError((error), __FILE__, __LINE__)

// The seconds left of the minimum loading time since the current login began.
double remainingLoadingTime(const State& state, const Environment& environment, double minimum);

Handled reduceLogin(State& state, const Action& action, Environment& environment);
Handled reduceProcessor(State& state, const Action& action, Environment& environment);
Handled reduceNavigation(State& state, const Action& action, Environment& environment);
Handled reduceCharge(State& state, const Action& action, Environment& environment);
Handled reduceSale(State& state, const Action& action, Environment& environment);
Handled reduceTransactions(State& state, const Action& action, Environment& environment);

} // namespace QM::TapToPay::Parts
