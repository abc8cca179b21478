#pragma once

#include <memory>
#include <variant>

#include "Core/Decimal.h"
#include "Screens/Common/TapToPayStore.h"
#include "Screens/Namespace.h"

namespace QM::Screens {

// What the card form shows of the flow, and what it sends.
struct ManualCardEntryViewStore {
    struct ViewState {
        Decimal totalAmount;
        // Whether the flow holds the card a Charge handed over.
        bool holdsTypedCard = false;
        // Whether the keyed charge ended with its outcome unknown: the card may have been charged.
        bool outcomeUnknown = false;

        // The amount typed, plus the tip and the sales tax when there are.
        static ViewState from(const TapToPay::State& state) {
            Decimal total = state.paymentAmountInput.decimal;
            if (state.tipAmount) total += *state.tipAmount;
            if (state.salesTaxAmount) total += *state.salesTaxAmount;
            const bool keyed =
                state.chargeAttempt && state.chargeAttempt->type == TapToPay::TransactionType::manualCardEntry;
            const bool unknown = state.postsaleState && !state.postsaleState->details &&
                                 state.postsaleState->failure == Postsale::State::Failure::outcomeUnknown;
            return {total, state.manualCardEntryDetails.has_value(), keyed && unknown};
        }
        friend bool operator==(const ViewState&, const ViewState&) = default;
    };

    using ViewAction = std::variant<TapToPay::Actions::StartManualCardProcessor>;
    using Store = ViewStoreOf<ViewState, ViewAction>;

    static std::shared_ptr<Store> scope(const TapToPayStorePtr& store) {
        return scopeView<ViewState, ViewAction>(store, &ViewState::from);
    }
};

} // namespace QM::Screens
