#pragma once

#include <memory>

#include "Architecture/TapToPay/TapToPayReducer.h"
#include "Core/Decimal.h"
#include "Core/Store.h"

namespace QM::ManualCardEntry {

using TapToPayStore = Store<TapToPay::State, TapToPay::Action, TapToPay::Environment>;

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
