#pragma once

#include <memory>

#include "Screens/Common/TapToPayStore.h"

namespace QM::Screens::Starting {

// The start notice shows fixed texts; its one button starts the set-up.
struct ViewState {
    friend bool operator==(const ViewState&, const ViewState&) = default;
};
enum class ViewAction { getStarted };
using ViewStore = Store<ViewState, ViewAction, TapToPay::Environment>;

inline std::shared_ptr<ViewStore> scope(const TapToPayStorePtr& store) {
    return store->scope<ViewState, ViewAction>([](const TapToPay::State&) { return ViewState{}; },
                                               [](ViewAction) { return TapToPay::Action{TapToPay::Actions::Start{}}; });
}

} // namespace QM::Screens::Starting
