/*
 * Narrows the tap-to-pay state to the settings page's switches, tax rate and saving status, and
 * lets the page send only the tips, sales-tax and rate actions.
 */
#pragma once

#include <variant>

#include "Screens/Common/TapToPayStore.h"
#include "Screens/Namespace.h"

namespace QM::Screens {

// What the settings screen shows of the flow, and what it sends.
struct SettingsViewStore {
    struct ViewState {
        bool isTipsEnabled = false;
        bool isSalesTaxEnabled = false;
        Decimal taxRate; // a fraction: 0.06 is six per cent
        bool isSaving = false;
        bool saveFailed = false;

        static ViewState from(const TapToPay::State& state) {
            // saveFailed is true whenever any settings save error is held, whatever its kind.
            return {state.isTipsEnabled, state.isSalesTaxEnabled, state.taxRate, state.isSavingSettings,
                    state.settingsSaveError.has_value()};
        }
        friend bool operator==(const ViewState&, const ViewState&) = default;
    };

    using ViewAction =
        std::variant<TapToPay::Actions::EnableTips, TapToPay::Actions::EnableSalesTax, TapToPay::Actions::SetTaxRate>;
    using Store = ViewStoreOf<ViewState, ViewAction>;

    static std::shared_ptr<Store> scope(const std::shared_ptr<TapToPayStore>& store) {
        return scopeView<ViewState, ViewAction>(store, &ViewState::from);
    }
};

} // namespace QM::Screens
