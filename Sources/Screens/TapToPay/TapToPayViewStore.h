#pragma once

#include <memory>
#include <optional>

#include <QString>

#include "Screens/Common/TapToPayStore.h"

namespace QM::Screens::TapToPayProgress {

struct ViewState {
    // The failed read's text form; none while the read, or the charge after it, goes on.
    std::optional<QString> error;
    friend bool operator==(const ViewState&, const ViewState&) = default;
};
enum class ViewAction { tryAgain };
using ViewStore = Store<ViewState, ViewAction, TapToPay::Environment>;

inline std::shared_ptr<ViewStore> scope(const TapToPayStorePtr& store) {
    return store->scope<ViewState, ViewAction>(
        [](const TapToPay::State& state) {
            std::optional<QString> error;
            if (state.tapToPayError) error = state.tapToPayError->description();
            return ViewState{error};
        },
        [](ViewAction) { return TapToPay::Action{TapToPay::Actions::RetryTransaction{}}; });
}

} // namespace QM::Screens::TapToPayProgress
