#include <benchmark/benchmark.h>

#include <variant>

#include "Core/Store.h"

namespace {

struct Add {
    int amount;
    friend bool operator==(const Add&, const Add&) = default;
};
using Action = std::variant<Add>;
struct State {
    long total = 0;
    friend bool operator==(const State&, const State&) = default;
};
struct Env {};

std::optional<QM::Core::Effect<Action>> reduce(State& state, const Action& action, Env&) {
    state.total += std::get<Add>(action).amount;
    return std::nullopt;
}

// Baseline: the reducer function called directly.
void ReducerDirect(benchmark::State& bench) {
    State state;
    Env env;
    const Action action = Add{1};
    for (auto _ : bench) {
        auto effect = reduce(state, action, env);
        benchmark::DoNotOptimize(effect);
        benchmark::DoNotOptimize(state.total);
    }
}
BENCHMARK(ReducerDirect);

// The same reducer through Store::send: notify, reduce, publish, no effect.
void StoreSend(benchmark::State& bench) {
    auto store = QM::Core::Store<State, Action, Env>::make({}, QM::Core::Reducer<State, Action, Env>(reduce), Env{});
    auto subscription = store->statePublisher().subscribe([](const State&) {});
    const Action action = Add{1};
    for (auto _ : bench) {
        store->send(action);
        benchmark::DoNotOptimize(store->state().total);
    }
}
BENCHMARK(StoreSend);

// Sending through a scoped child store: the child forwards to its parent and
// follows the parent's state.
void ScopedStoreSend(benchmark::State& bench) {
    auto store = QM::Core::Store<State, Action, Env>::make({}, QM::Core::Reducer<State, Action, Env>(reduce), Env{});
    auto child =
        store->scope<long, Add>([](const State& s) { return s.total; }, [](const Add& a) { return Action(a); });
    const Add action{1};
    for (auto _ : bench) {
        child->send(action);
        benchmark::DoNotOptimize(child->state());
    }
}
BENCHMARK(ScopedStoreSend);

// Making a child store: initial state, reducer and the subscription to its parent.
void ScopeCreation(benchmark::State& bench) {
    auto store = QM::Core::Store<State, Action, Env>::make({}, QM::Core::Reducer<State, Action, Env>(reduce), Env{});
    for (auto _ : bench) {
        auto child =
            store->scope<long, Add>([](const State& s) { return s.total; }, [](const Add& a) { return Action(a); });
        benchmark::DoNotOptimize(child);
    }
}
BENCHMARK(ScopeCreation);

} // namespace

BENCHMARK_MAIN();
