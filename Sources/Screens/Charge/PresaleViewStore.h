/*
 * Narrows the tap-to-pay state to what the charge screen needs, and limits what the screen may
 * send to eight action types. The from function copies the amount, the tax settings, the tax
 * amount and rate, and the decline and tips-alert flags straight through. Only one field,
 * isAdministrator, is derived, from the merchant's enabled status. Defaulted equality compares the
 * view state field by field.
 */
#pragma once

#include <optional>
#include <variant>

#include "Screens/Common/TapToPayStore.h"
#include "Screens/Namespace.h"

namespace QM::Screens {

// What the charge screen shows of the flow, and what it sends.
struct PresaleViewStore {
    struct ViewState {
        PaymentAmount paymentAmountInput;
        bool isSalesTaxEnabled = false;
        bool isSalesTaxEnabledForThisTransaction = false;
        // Absent when the flow has no tax figure; the screen then offers to apply tax instead of
        // showing a total.
        std::optional<Decimal> salesTaxAmount;
        Decimal taxRate;
        bool isShowingTransactionDeclined = false;
        // An administrator of an enabled merchant is told once that tipping exists.
        bool isAdministrator = false;
        bool hasShownTipsAlert = false;

        static ViewState from(const TapToPay::State& state) {
            const auto enabled = state.enabledStatus();
            return {state.paymentAmountInput,
                    state.isSalesTaxEnabled,
                    state.isSalesTaxEnabledForThisTransaction,
                    state.salesTaxAmount,
                    state.taxRate,
                    state.isShowingTransactionDeclined,
                    enabled && enabled->user.isAdmin,
                    state.hasShownTipsAlert};
        }
        friend bool operator==(const ViewState&, const ViewState&) = default;
    };

    using ViewAction =
        std::variant<TapToPay::Actions::PaymentAmountInput, TapToPay::Actions::EnableSalesTaxForThisTransaction,
                     TapToPay::Actions::SetTransactionType, TapToPay::Actions::StartTransaction,
                     TapToPay::Actions::ShowTransactionDeclined, TapToPay::Actions::ShowSettings,
                     TapToPay::Actions::ResetPaymentState, TapToPay::Actions::TipsAlertShown>;
    using Store = ViewStoreOf<ViewState, ViewAction>;

    static std::shared_ptr<Store> scope(const std::shared_ptr<TapToPayStore>& store) {
        return scopeView<ViewState, ViewAction>(store, &ViewState::from);
    }
};

} // namespace QM::Screens
