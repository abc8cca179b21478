#pragma once

#include <memory>
#include <variant>

#include <QtGlobal>

#include "Architecture/TapToPay/TapToPayAction.h"
#include "Architecture/TapToPay/TapToPayEnvironment.h"
#include "Architecture/TapToPay/TapToPayState.h"
#include "Core/Clock.h"
#include "Core/Store.h"
#include "Screens/Namespace.h"
#include "SupportScreens/Common/Tracker.h"

namespace QM::Screens {

// The Tap to Pay flow's store, as its screens receive it.
using TapToPayStore = Store<TapToPay::State, TapToPay::Action, TapToPay::Environment>;
using TapToPayStorePtr = std::shared_ptr<TapToPayStore>;

// A screen's view store carries none of the flow's services: only where its analytics events
// go and the clock its own waits run on.
struct ViewEnvironment {
    Tracker tracker;
    std::shared_ptr<Clock> clock = SystemClock::shared();
};

// The view environment of the flow's screens: their events go to the flow's analytics, their
// waits run on the flow's clock.
inline ViewEnvironment viewEnvironment(TapToPayStore& store) {
    return ViewEnvironment{Tracker(store.environment().analytics), store.environment().clock};
}

// The view actions of a screen that only shows: it sends nothing to the flow.
enum class NoViewAction {};

namespace Detail {
template <class... Cases>
TapToPay::Action toFlowAction(const std::variant<Cases...>& action) {
    return std::visit([](const auto& a) -> TapToPay::Action { return a; }, action);
}
inline TapToPay::Action toFlowAction(NoViewAction) {
    Q_UNREACHABLE();
    return {};
}
} // namespace Detail

template <class ViewState, class ViewAction>
using ViewStoreOf = Store<ViewState, ViewAction, ViewEnvironment>;

// The one shape of a screen's view store (Sources/Screens/README.md): a struct `<Name>ViewStore`
// holding `ViewState` (with `static ViewState from(const TapToPay::State&)`), `ViewAction` (a
// variant of the flow actions the screen sends, or NoViewAction), `Store` and `scope`.
//
// A view store over the flow's store: its state is `toViewState` of the flow's, with
// duplicates removed; each view action is the flow action of the same case.
template <class ViewState, class ViewAction>
std::shared_ptr<ViewStoreOf<ViewState, ViewAction>>
scopeView(const std::shared_ptr<TapToPayStore>& store, std::function<ViewState(const TapToPay::State&)> toViewState) {
    return store->template scope<ViewState, ViewAction, ViewEnvironment>(
        std::move(toViewState), [](const ViewAction& action) { return Detail::toFlowAction(action); },
        viewEnvironment(*store));
}

} // namespace QM::Screens
