#pragma once

#include <functional>
#include <optional>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

#include "Core/Effect.h"
#include "Core/Log.h"
#include "Core/Namespace.h"

namespace QM::Core {

// The case `Case` of the parent actions `PA` (a variant), which carries a child action in its
// member `action`: finds it without a copy, and wraps a child action back.
template <class PA, class Case>
struct CasePath {
    using Child = std::decay_t<decltype(std::declval<Case>().action)>;

    static const Child* extract(const PA& action) {
        const auto* found = std::get_if<Case>(&action);
        return found ? &found->action : nullptr;
    }
    static PA embed(const Child& action) { return PA(Case{action}); }
};

// A feature's logic: changes the state in place for one action and may return an effect.
template <class S, class A, class E>
class Reducer {
public:
    using Function = std::function<std::optional<Effect<A>>(S&, const A&, E&)>;

    Reducer() = default;
    Reducer(Function function) : function_(std::move(function)) {} // NOLINT: a lambda is a reducer

    std::optional<Effect<A>> operator()(S& state, const A& action, E& environment) const {
        return function_(state, action, environment);
    }

    // Runs every reducer in order on the same state; always one merged effect (the one present
    // effect itself when only one reducer returned one, an empty one when none did).
    static Reducer combine(std::vector<Reducer> reducers) {
        return Reducer([reducers = std::move(reducers)](S& state, const A& action, E& environment) {
            std::optional<Effect<A>> merged;
            for (const auto& reducer : reducers)
                merged = Effect<A>::merge(std::move(merged), reducer(state, action, environment));
            return std::optional<Effect<A>>(merged ? std::move(*merged) : Effect<A>::none());
        });
    }

    // Lifts this child reducer into a parent domain, in place: `state` is the member of the
    // parent state that holds the child's, `Path` (a CasePath) finds the child action in a
    // parent action and embeds the child's actions back, `toLocalEnvironment` makes the
    // child's services from the parent's. A parent action that is not the child's costs one test.
    template <class PS, class PA, class PE, class Path, class ToLocalEnvironment>
    Reducer<PS, PA, PE> pullback(S PS::*state, Path, ToLocalEnvironment toLocalEnvironment) const {
        auto child = *this;
        return Reducer<PS, PA, PE>(
            [child, state, toLocalEnvironment](PS& parentState, const PA& parentAction,
                                               PE& parentEnvironment) -> std::optional<Effect<PA>> {
                const A* action = Path::extract(parentAction);
                if (!action) return std::nullopt;
                auto&& environment = toLocalEnvironment(parentEnvironment);
                auto effect = child(parentState.*state, *action, environment);
                if (!effect) return std::nullopt;
                return effect->template map<PA>(&Path::embed);
            });
    }

    // Same services in parent and child.
    template <class PS, class PA, class Path>
    Reducer<PS, PA, E> pullback(S PS::*state, Path path) const {
        return pullback<PS, PA, E>(state, path, [](E& environment) -> E& { return environment; });
    }

    // Runs on a state that may be absent; an absent one is left alone, and its effect logs that.
    Reducer<std::optional<S>, A, E> optional() const {
        auto wrapped = *this;
        return Reducer<std::optional<S>, A, E>([wrapped](std::optional<S>& state, const A& action,
                                                         E& environment) -> std::optional<Effect<A>> {
            if (!state) {
                return Effect<A>::fireAndForget([] {
                    Log::shared().log(QStringLiteral("*** Attempted to operate on nil state from optional() reducer."),
                                      Log::Severity::debug);
                });
            }
            return wrapped(*state, action, environment);
        });
    }

private:
    Function function_;
};

} // namespace QM::Core
