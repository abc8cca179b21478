#pragma once

#include <memory>
#include <variant>

#include <QString>

#include "Screens/Common/TapToPayStore.h"
#include "Screens/Namespace.h"

namespace QM::Screens {

// What the declined sheet shows of the flow, and what it sends.
struct DeclinedViewStore {
    struct ViewState {
        QString message;
        // A processor answered: "Try Again" starts over with a new amount on the charge screen.
        bool hasResponseCode = false;

        static ViewState from(const TapToPay::State& state) {
            return {DeclinedViewStore::message(state), state.responseCode.has_value()};
        }
        friend bool operator==(const ViewState&, const ViewState&) = default;
    };

    // Why the charge failed, in the merchant's words.
    static QString message(const TapToPay::State& state);

    using ViewAction = std::variant<TapToPay::Actions::ShowTransactionDeclined, TapToPay::Actions::ResetPaymentState>;
    using Store = ViewStoreOf<ViewState, ViewAction>;

    static std::shared_ptr<Store> scope(const TapToPayStorePtr& store) {
        return scopeView<ViewState, ViewAction>(store, &ViewState::from);
    }
};

} // namespace QM::Screens
