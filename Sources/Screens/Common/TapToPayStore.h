#pragma once

#include <memory>
#include <variant>

#include "Architecture/TapToPay/TapToPayAction.h"
#include "Architecture/TapToPay/TapToPayEnvironment.h"
#include "Architecture/TapToPay/TapToPayState.h"
#include "Core/Store.h"

namespace QM::Screens {

// The Tap to Pay flow's store, as its screens receive it.
using TapToPayStore = Store<TapToPay::State, TapToPay::Action, TapToPay::Environment>;
using TapToPayStorePtr = std::shared_ptr<TapToPayStore>;

// A screen's view store needs no services of its own.
struct ViewEnvironment {};

template <class ViewState, class ViewAction>
using ViewStoreOf = Store<ViewState, ViewAction, ViewEnvironment>;

// A view store over the flow's store: its state is `toViewState` of the flow's, with
// duplicates removed; each view action is the flow action of the same case.
template <class ViewState, class ViewAction>
std::shared_ptr<ViewStoreOf<ViewState, ViewAction>>
scopeView(const std::shared_ptr<TapToPayStore>& store, std::function<ViewState(const TapToPay::State&)> toViewState) {
    return store->template scope<ViewState, ViewAction, ViewEnvironment>(
        std::move(toViewState),
        [](const ViewAction& action) {
            return std::visit([](const auto& a) -> TapToPay::Action { return a; }, action);
        },
        ViewEnvironment{});
}

} // namespace QM::Screens
