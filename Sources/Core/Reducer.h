#pragma once

#include <functional>
#include <optional>
#include <vector>

#include "Core/Effect.h"
#include "Core/Log.h"

namespace QM {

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

    // Runs every reducer in order on the same state; always one merged effect.
    static Reducer combine(std::vector<Reducer> reducers) {
        return Reducer([reducers = std::move(reducers)](S& state, const A& action, E& environment) {
            std::vector<std::optional<Effect<A>>> effects;
            effects.reserve(reducers.size());
            for (const auto& reducer : reducers) effects.push_back(reducer(state, action, environment));
            return std::optional<Effect<A>>(Effect<A>::merge(std::move(effects)));
        });
    }

    // Lifts this child reducer into a parent domain: `state` reaches the child
    // state inside the parent's, `extract` gives the child action when the parent
    // action is one, `embed` wraps a child action, `toLocalEnvironment` maps services.
    template <class PS, class PA, class PE>
    Reducer<PS, PA, PE> pullback(std::function<S&(PS&)> state, std::function<std::optional<A>(const PA&)> extract,
                                 std::function<PA(const A&)> embed, std::function<E(PE&)> toLocalEnvironment) const {
        auto child = *this;
        return Reducer<PS, PA, PE>([=](PS& parentState, const PA& parentAction,
                                       PE& parentEnvironment) -> std::optional<Effect<PA>> {
            const std::optional<A> action = extract(parentAction);
            if (!action) return std::nullopt;
            S local = state(parentState);
            E environment = toLocalEnvironment(parentEnvironment);
            auto effect = child(local, *action, environment);
            state(parentState) = std::move(local);
            if (!effect) return std::nullopt;
            return effect->template map<PA>(embed);
        });
    }

    // Same services in parent and child.
    template <class PS, class PA>
    Reducer<PS, PA, E> pullback(std::function<S&(PS&)> state, std::function<std::optional<A>(const PA&)> extract,
                                std::function<PA(const A&)> embed) const {
        return pullback<PS, PA, E>(std::move(state), std::move(extract), std::move(embed), [](E& e) { return e; });
    }

    // Runs on a state that may be absent; an absent one is logged and left alone.
    Reducer<std::optional<S>, A, E> optional() const {
        auto wrapped = *this;
        return Reducer<std::optional<S>, A, E>(
            [wrapped](std::optional<S>& state, const A& action, E& environment) -> std::optional<Effect<A>> {
                if (!state) {
                    Log::shared().log(QStringLiteral("*** Attempted to operate on nil state from optional() reducer."),
                                      Log::Severity::debug);
                    return std::nullopt;
                }
                return wrapped(*state, action, environment);
            });
    }

private:
    Function function_;
};

} // namespace QM
