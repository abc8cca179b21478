#pragma once

#include <memory>
#include <optional>
#include <variant>

#include <QString>

#include "Screens/Common/TapToPayStore.h"
#include "Screens/Namespace.h"

namespace QM::Screens {

// What the card-read screen shows of the flow, and what it sends.
struct TapToPayViewStore {
    struct ViewState {
        // The failed read's text form; none while the read, or the charge after it, goes on.
        std::optional<QString> error;

        static ViewState from(const TapToPay::State& state) {
            std::optional<QString> error;
            if (state.tapToPayError) error = state.tapToPayError->description();
            return {error};
        }
        friend bool operator==(const ViewState&, const ViewState&) = default;
    };

    using ViewAction = std::variant<TapToPay::Actions::RetryTransaction>;
    using Store = ViewStoreOf<ViewState, ViewAction>;

    static std::shared_ptr<Store> scope(const TapToPayStorePtr& store) {
        return scopeView<ViewState, ViewAction>(store, &ViewState::from);
    }
};

} // namespace QM::Screens
