#pragma once

#include <memory>
#include <variant>

#include "Screens/Common/TapToPayStore.h"
#include "Screens/Namespace.h"

namespace QM::Screens {

// The page after a cancelled card read shows the support package's content, nothing of the
// flow; it sends the flow its two ways on.
struct CancellationSupportViewStore {
    struct ViewState {
        static ViewState from(const TapToPay::State&) { return {}; }
        friend bool operator==(const ViewState&, const ViewState&) = default;
    };

    using ViewAction = std::variant<TapToPay::Actions::CancellationSupportTryAgain,
                                    TapToPay::Actions::CancellationSupportOpenManualCardEntry>;
    using Store = ViewStoreOf<ViewState, ViewAction>;

    static std::shared_ptr<Store> scope(const TapToPayStorePtr& store) {
        return scopeView<ViewState, ViewAction>(store, &ViewState::from);
    }
};

} // namespace QM::Screens
