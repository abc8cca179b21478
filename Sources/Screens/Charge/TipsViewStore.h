/*
 * Derives the tips screen's view state from the Tap to Pay flow state and limits what the screen
 * can send to three flow actions. `scope` ties both to the flow's store through `scopeView`, so
 * the screen sees a new state only when the derived one changes. Each action it sends reaches the
 * flow as the same case.
 */
#pragma once

#include <variant>

#include <QList>

#include "API/Models/LoginSettings.h"
#include "Screens/Common/TapToPayStore.h"
#include "Screens/Namespace.h"

namespace QM::Screens {

// What the tips screen shows of the flow, and what it sends.
struct TipsViewStore {
    struct ViewState {
        QList<TipPercentage> tipPercentages;
        // The amount a tip is computed from: the sale with its sales tax.
        Decimal subtotal;
        PaymentAmount customTipAmountInput;

        static ViewState from(const TapToPay::State& state) {
            QList<TipPercentage> percentages;
            // Percentages come only from a successful login that carries settings; while the login
            // is missing, failed or without settings, the list stays empty.
            if (const auto login = state.loginState.value())
                if (const auto* success = login->status.success(); success && success->settings)
                    percentages = success->settings->tipSettings.tipPercentages;
            const Decimal amount = state.paymentAmountInput.decimal;
            // Sales tax is added only when present: an amount of 10.00 with 0.80 tax gives a
            // subtotal of 10.80, and with no tax the subtotal is the amount itself.
            return {percentages, state.salesTaxAmount ? amount + *state.salesTaxAmount : amount,
                    state.customTipAmountInput};
        }
        // Member-wise equality is what lets the scoped store drop repeated states.
        friend bool operator==(const ViewState&, const ViewState&) = default;
    };

    using ViewAction = std::variant<TapToPay::Actions::SetTipAmount, TapToPay::Actions::CustomTipAmountInput,
                                    TapToPay::Actions::ResetPaymentState>;
    using Store = ViewStoreOf<ViewState, ViewAction>;

    static std::shared_ptr<Store> scope(const std::shared_ptr<TapToPayStore>& store) {
        return scopeView<ViewState, ViewAction>(store, &ViewState::from);
    }
};

} // namespace QM::Screens
