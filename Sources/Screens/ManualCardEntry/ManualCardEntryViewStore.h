#pragma once

#include <memory>

#include "Architecture/TapToPay/TapToPayState.h"
#include "Core/Decimal.h"
#include "Screens/Common/TapToPayStore.h"

namespace QM::ManualCardEntry {

using Screens::TapToPayStore;

// What the card form shows of the Tap to Pay state.
struct ViewState {
    Decimal totalAmount;

    // The amount typed, plus the tip and the sales tax when there are.
    static ViewState from(const TapToPay::State& state) {
        Decimal total = state.paymentAmountInput.decimal;
        if (state.tipAmount) total += *state.tipAmount;
        if (state.salesTaxAmount) total += *state.salesTaxAmount;
        return {total};
    }
    friend bool operator==(const ViewState&, const ViewState&) = default;
};

} // namespace QM::ManualCardEntry
