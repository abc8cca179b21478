#pragma once

#include <optional>

#include "Architecture/Postsale/PostsaleAction.h"
#include "Architecture/TransactionDetails/TransactionDetailsState.h"
#include "Screens/Common/TapToPayStore.h"
#include "Screens/Namespace.h"

namespace QM::Screens {

// What the postsale sheet shows of the flow, and what it sends: the postsale actions,
// which reach the flow wrapped in its `postsale` action.
struct PostsaleViewStore {
    struct ViewState {
        std::optional<TransactionDetails::State> details;
        // What the card says of the charge just attempted; a kept older sale never changes it.
        Postsale::State::Failure failure = Postsale::State::Failure::failed;

        static ViewState from(const TapToPay::State& state) {
            if (!state.postsaleState) return {};
            return {state.postsaleState->details, state.postsaleState->failure};
        }
        friend bool operator==(const ViewState&, const ViewState&) = default;
    };

    using ViewAction = Postsale::Action;
    using Store = ViewStoreOf<ViewState, ViewAction>;
    // The summary's store: the transaction's details, whose actions go to the postsale domain.
    using DetailsStore =
        QM::Core::Store<std::optional<TransactionDetails::State>, TransactionDetails::Action, ViewEnvironment>;

    static std::shared_ptr<Store> scope(const std::shared_ptr<TapToPayStore>& store) {
        return store->template scope<ViewState, ViewAction, ViewEnvironment>(
            &ViewState::from,
            [](const ViewAction& action) -> TapToPay::Action { return TapToPay::Actions::Postsale{action}; },
            viewEnvironment(*store));
    }

    static std::shared_ptr<DetailsStore> details(const std::shared_ptr<Store>& store) {
        return store
            ->template scope<std::optional<TransactionDetails::State>, TransactionDetails::Action, ViewEnvironment>(
                &ViewState::details,
                [](const TransactionDetails::Action& action) -> ViewAction {
                    return Postsale::Actions::TransactionDetails{action};
                },
                store->environment());
    }
};

} // namespace QM::Screens
