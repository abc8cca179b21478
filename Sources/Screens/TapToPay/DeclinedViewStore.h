#pragma once

#include <memory>
#include <variant>

#include <QString>

#include "Screens/Common/TapToPayStore.h"

namespace QM::Screens::Declined {

struct ViewState {
    QString message;
    // A processor answered: "Try Again" starts over with a new amount on the charge screen.
    bool hasResponseCode = false;
    friend bool operator==(const ViewState&, const ViewState&) = default;
};

struct HideDeclined {
    friend bool operator==(const HideDeclined&, const HideDeclined&) = default;
};
struct ResetPayment {
    bool navigateBackAndResetAmount = false;
    friend bool operator==(const ResetPayment&, const ResetPayment&) = default;
};
using ViewAction = std::variant<HideDeclined, ResetPayment>;
using ViewStore = Store<ViewState, ViewAction, TapToPay::Environment>;

// Why the charge failed, in the merchant's words.
QString message(const TapToPay::State& state);

inline std::shared_ptr<ViewStore> scope(const TapToPayStorePtr& store) {
    return store->scope<ViewState, ViewAction>(
        [](const TapToPay::State& state) {
            return ViewState{message(state), state.responseCode.has_value()};
        },
        [](const ViewAction& action) -> TapToPay::Action {
            if (const auto* reset = std::get_if<ResetPayment>(&action))
                return TapToPay::Actions::ResetPaymentState{reset->navigateBackAndResetAmount,
                                                            reset->navigateBackAndResetAmount};
            return TapToPay::Actions::ShowTransactionDeclined{false};
        });
}

} // namespace QM::Screens::Declined
