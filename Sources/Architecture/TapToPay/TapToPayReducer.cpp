/*
 * Holds the helpers shared by the reduce overloads and assembles the store's reducer. coreReducer
 * dispatches each action to its overload through std::visit. reducer() pulls the
 * transaction-details reducer back onto both the postsale state and the selected transaction, then
 * combines them ahead of the core reducer. loggingActions wraps any reducer so that each action is
 * logged and announced before it runs.
 */
#include "Architecture/TapToPay/TapToPayReducer.h"

#include <Quillmark/Notifications.h>

#include "Architecture/Namespace.h"
#include "Architecture/TapToPay/TapToPayReduce.h"
#include "Architecture/TransactionDetails/TransactionDetailsReducer.h"
#include "Core/Log.h"
#include "Core/NotificationCenter.h"

namespace QM::Architecture::TapToPay {

namespace Reduce {

Reduced closeOnRefusal(const APIError& error) {
    // Only forbidden and notAuthorized close the flow; every other error returns nothing, leaving
    // the caller to handle it.
    switch (error.kind()) {
    case APIError::Kind::forbidden: return TapToPayEffect::send(Actions::CloseTapToPay{DismissalReason::forbidden});
    case APIError::Kind::notAuthorized:
        return TapToPayEffect::send(Actions::CloseTapToPay{DismissalReason::notAuthorized});
    default: return std::nullopt;
    }
}

double remainingLoadingTime(const State& state, const Environment& environment, double minimum) {
    // msecsTo gives milliseconds. Example: loadStart at 10:00:00.000 and now at 10:00:01.250 give
    // an elapsed time of 1.25 s, so a minimum of 2 leaves 0.75.
    const double elapsed = static_cast<double>(state.loadStart.msecsTo(environment.clock->now())) / 1000.0;
    return minimum - elapsed;
}

void assignLoading(State& state, InitialLoad<Action>::LoadingState loading) {
    InitialLoad<Action>::assign(InitialLoad<Action>::loading(std::move(loading)), state.initialLoad);
}

void assignFinished(State& state) { InitialLoad<Action>::assign(InitialLoad<Action>::finished(), state.initialLoad); }

} // namespace Reduce

TapToPayReducer coreReducer() {
    return TapToPayReducer([](State& state, const Action& action, Environment& environment) {
        // The generic lambda selects the reduce overload for the held alternative at compile time.
        return std::visit([&](const auto& a) { return reduce(state, a, environment); }, action);
    });
}

TapToPayReducer reducer() {
    using DetailsEnvironment = ::QM::Architecture::TransactionDetails::Environment;
    using PostsaleState = ::QM::Architecture::Postsale::State;
    using PostsaleAction = ::QM::Architecture::Postsale::Action;

    // Made optional so it can be pulled back onto the optional states below, the postsale details
    // and the selected transaction.
    const auto details = ::QM::Architecture::TransactionDetails::detailsWithReceiptReducer().optional();
    const auto childEnvironment = [](const Environment& environment) { return environment.transactionDetails(); };

    // The postsale screen has no logic of its own: its details are the payment just taken.
    const auto postsale = details.pullback<PostsaleState, PostsaleAction, DetailsEnvironment>(
        &PostsaleState::details, CasePath<PostsaleAction, ::QM::Architecture::Postsale::Actions::TransactionDetails>{},
        [](DetailsEnvironment& environment) -> DetailsEnvironment& { return environment; });

    // Listed in order, with the child domains ahead of coreReducer.
    return TapToPayReducer::combine({
        postsale.optional().pullback<State, Action, Environment>(
            &State::postsaleState, CasePath<Action, Actions::Postsale>{}, childEnvironment),
        details.pullback<State, Action, Environment>(&State::selectedTransaction,
                                                     CasePath<Action, Actions::TransactionDetails>{}, childEnvironment),
        coreReducer(),
    });
}

TapToPayReducer loggingActions(TapToPayReducer wrapped) {
    return TapToPayReducer(
        [wrapped = std::move(wrapped)](State& state, const Action& action, Environment& environment) {
            // Each outside text inside is quoted and cut already; the whole stays one bounded line.
            const QString name = Log::oneLine(description(action), 4000);
            Log::shared().log(QStringLiteral("*** Action: ") + name, Log::Severity::debug);
            // The notification is named by the action's description itself.
            NotificationCenter::defaultCenter().post(name);
            NotificationCenter::defaultCenter().post(Notifications::userActivity());
            return wrapped(state, action, environment);
        });
}

} // namespace QM::Architecture::TapToPay
