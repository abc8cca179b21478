#include <benchmark/benchmark.h>

#include "RunBenchmarks.h"

#include <QCoreApplication>

#include "Architecture/TapToPay/TapToPayReducer.h"
#include "Core/Store.h"

// The Tap to Pay store as the flow's screens use it: a charge-screen action sent through the
// root → flow → charge scopes, against the same reducer called on the same state directly.
// The ratio of the two is the store's share.
namespace {

using namespace QM;
using namespace QM::TapToPay;

// What the charge screen shows: the amount, the custom tip and the tax.
struct ChargeView {
    PaymentAmount amount;
    PaymentAmount customTip;
    std::optional<Decimal> salesTaxAmount;
    friend bool operator==(const ChargeView&, const ChargeView&) = default;
};

// What the flow's charge screens follow: the merchant's settings and the charge.
struct FlowView {
    bool isTipsEnabled = false;
    bool isSalesTaxEnabled = false;
    Decimal taxRate;
    TransactionType transactionType = TransactionType::tapToPay;
    ChargeView charge;
    friend bool operator==(const FlowView&, const FlowView&) = default;
};

FlowView flowView(const State& state) {
    return {state.isTipsEnabled, state.isSalesTaxEnabled, state.taxRate, state.transactionType,
            {state.paymentAmountInput, state.customTipAmountInput, state.salesTaxAmount}};
}

// Two typed custom tips in turn, so every send changes the state; no effect follows them.
std::array<Action, 2> tips() {
    return {Actions::CustomTipAmountInput{PaymentAmount::of(Decimal::literal("2.50"))},
            Actions::CustomTipAmountInput{PaymentAmount::of(Decimal::literal("3.75"))}};
}

State chargeState() {
    State state = State::initial(true);
    state.navigation = Navigation::navigate({Navigation::Configuration::Kind::presale, Navigation::Configuration::Kind::tips});
    state.paymentAmountInput = PaymentAmount::of(Decimal::literal("10.00"));
    state.isTipsEnabled = true;
    return state;
}

// Baseline: the flow's reducer on its state, both opaque to the optimiser.
void ReducerDirect(benchmark::State& bench) {
    const auto reducer = TapToPay::reducer();
    State state = chargeState();
    Environment environment;
    const auto actions = tips();
    std::size_t i = 0;
    for (auto _ : bench) {
        const Action& action = actions[i++ & 1];
        benchmark::DoNotOptimize(&action);
        benchmark::DoNotOptimize(&state);
        auto effect = reducer(state, action, environment);
        benchmark::DoNotOptimize(effect);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(ReducerDirect);

// The same action from the charge screen's store, through the flow's to the root store,
// with each screen subscribed to its own part.
void ScopedChargeSend(benchmark::State& bench) {
    auto root = Store<State, Action, Environment>::make(chargeState(), TapToPay::reducer(), Environment{});
    auto flow = root->scope<FlowView>(flowView);
    auto charge = flow->scope<ChargeView>([](const FlowView& view) { return view.charge; });
    // The settings screen's part never changes here: it must not hear of the charge.
    auto settings = flow->scope<bool>([](const FlowView& view) { return view.isTipsEnabled; });
    int settingsUpdates = 0;
    int chargeUpdates = 0;
    auto settingsSubscription = settings->statePublisher().subscribe([&](const bool&) { ++settingsUpdates; });
    auto chargeSubscription = charge->statePublisher().subscribe([&](const ChargeView&) { ++chargeUpdates; });
    const auto actions = tips();
    std::size_t i = 0;
    for (auto _ : bench) {
        const Action& action = actions[i++ & 1];
        benchmark::DoNotOptimize(&action);
        charge->send(action);
        benchmark::DoNotOptimize(charge->state());
        benchmark::ClobberMemory();
    }
    bench.counters["settingsUpdates"] = settingsUpdates;
    bench.counters["chargeUpdates"] = chargeUpdates;
}
BENCHMARK(ScopedChargeSend);

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    return runBenchmarks(argc, argv);
}
