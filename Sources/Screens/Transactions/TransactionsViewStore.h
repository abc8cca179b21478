#pragma once

#include <variant>

#include "Screens/Common/TapToPayStore.h"
#include "Screens/Namespace.h"

namespace QM::Screens {

// What the payments list shows of the flow, and what it sends.
struct TransactionsViewStore {
    struct ViewState {
        Loadable<QList<Transaction>, APIError> transactionsState;

        static ViewState from(const TapToPay::State& state) { return {state.transactionsState}; }
        // A fetch is under way: the first load, or a reload over the list on show.
        bool isLoading() const {
            const auto* loaded = transactionsState.loadedState();
            return transactionsState.isInitialLoading() || (loaded && loaded->isRefreshing());
        }
        friend bool operator==(const ViewState&, const ViewState&) = default;
    };

    using ViewAction = std::variant<TapToPay::Actions::SelectTransaction, TapToPay::Actions::FetchTransactions>;
    using Store = ViewStoreOf<ViewState, ViewAction>;

    static std::shared_ptr<Store> scope(const std::shared_ptr<TapToPayStore>& store) {
        return scopeView<ViewState, ViewAction>(store, &ViewState::from);
    }
};

} // namespace QM::Screens
