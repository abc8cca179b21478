#include "Architecture/TapToPay/TapToPayReducer.h"

#include <Quillmark/Notifications.h>

#include "Architecture/TransactionDetails/TransactionDetailsReducer.h"
#include "Core/Log.h"
#include "Core/NotificationCenter.h"

namespace QM::TapToPay {

TapToPayReducer reducer() {
    using DetailsState = ::QM::TransactionDetails::State;
    using DetailsAction = ::QM::TransactionDetails::Action;
    using PostsaleState = ::QM::Postsale::State;
    using PostsaleAction = ::QM::Postsale::Action;

    const auto details = ::QM::TransactionDetails::detailsWithReceiptReducer();

    const auto postsale = details.optional().pullback<PostsaleState, PostsaleAction>(
        [](PostsaleState& state) -> std::optional<DetailsState>& { return state.details; },
        [](const PostsaleAction& action) -> std::optional<DetailsAction> {
            if (const auto* a = std::get_if<::QM::Postsale::Actions::TransactionDetails>(&action)) return a->action;
            return std::nullopt;
        },
        [](const DetailsAction& action) -> PostsaleAction { return ::QM::Postsale::Actions::TransactionDetails{action}; });

    const auto postsaleInFlow = postsale.optional().pullback<State, Action>(
        [](State& state) -> std::optional<PostsaleState>& { return state.postsaleState; },
        [](const Action& action) -> std::optional<PostsaleAction> {
            if (const auto* a = std::get_if<Actions::Postsale>(&action)) return a->action;
            return std::nullopt;
        },
        [](const PostsaleAction& action) -> Action { return Actions::Postsale{action}; });

    const auto selectedTransaction = details.optional().pullback<State, Action>(
        [](State& state) -> std::optional<DetailsState>& { return state.selectedTransaction; },
        [](const Action& action) -> std::optional<DetailsAction> {
            if (const auto* a = std::get_if<Actions::TransactionDetails>(&action)) return a->action;
            return std::nullopt;
        },
        [](const DetailsAction& action) -> Action { return Actions::TransactionDetails{action}; });

    return TapToPayReducer::combine({transactionStartReducer(), postsaleInFlow, selectedTransaction, coreReducer()});
}

TapToPayReducer loggingActions(TapToPayReducer wrapped) {
    return TapToPayReducer([wrapped = std::move(wrapped)](State& state, const Action& action, Environment& environment) {
        const QString name = description(action);
        Log::shared().log(QStringLiteral("*** Action: ") + name, Log::Severity::debug);
        NotificationCenter::defaultCenter().post(name);
        NotificationCenter::defaultCenter().post(Notifications::userActivity());
        return wrapped(state, action, environment);
    });
}

} // namespace QM::TapToPay
