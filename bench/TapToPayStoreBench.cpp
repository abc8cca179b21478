#include <benchmark/benchmark.h>

#include "RunBenchmarks.h"

#include <QCoreApplication>

#include "Architecture/TapToPay/TapToPayReducer.h"
#include "Core/Store.h"

// The Tap to Pay store as the flow's screens use it: a charge-screen action sent through the
// root → flow → charge scopes, and a receipt typed on the postsale sheet through its four, each
// against the same reducer called on the same state directly. The ratios are the store's share.
namespace {

using namespace QM;
using namespace QM::Architecture;
using namespace QM::Architecture::TapToPay;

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
    return {state.isTipsEnabled,
            state.isSalesTaxEnabled,
            state.taxRate,
            state.transactionType,
            {state.paymentAmountInput, state.customTipAmountInput, state.salesTaxAmount}};
}

// Two typed custom tips in turn, so every send changes the state; no effect follows them.
std::array<Action, 2> tips() {
    return {Actions::CustomTipAmountInput{PaymentAmount::of(Decimal::literal("2.50"))},
            Actions::CustomTipAmountInput{PaymentAmount::of(Decimal::literal("3.75"))}};
}

State chargeState() {
    State state = State::initial(true);
    state.navigation =
        Navigation::navigate({Navigation::Configuration::Kind::presale, Navigation::Configuration::Kind::tips});
    state.paymentAmountInput = PaymentAmount::of(Decimal::literal("10.00"));
    state.isTipsEnabled = true;
    return state;
}

// Baseline: the flow's reducer on its state, both opaque to the optimiser, for two actions in turn.
void reduceDirectly(benchmark::State& bench, State state, const std::array<Action, 2>& actions) {
    const auto reducer = TapToPay::reducer();
    Environment environment;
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

void ReducerDirect(benchmark::State& bench) { reduceDirectly(bench, chargeState(), tips()); }
BENCHMARK(ReducerDirect);

// The same action from the charge screen's store, through the flow's to the root store,
// with each screen subscribed to its own part.
void ScopedChargeSend(benchmark::State& bench) {
    auto root = Store<State, Action, Environment>::make(chargeState(), TapToPay::reducer(), Environment{});
    auto flow = root->scope<FlowView>(flowView);
    auto charge = flow->scope(&FlowView::charge);
    // The settings screen's part never changes here: it must not hear of the charge.
    auto settings = flow->scope(&FlowView::isTipsEnabled);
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

// The postsale sheet's receipt input: the state is the charge just taken, its receipt input open.
State postsaleState() {
    State state = chargeState();
    Transaction transaction;
    transaction.uuid = QUuid::createUuid();
    transaction.createdOn = QDateTime::currentDateTimeUtc();
    transaction.formattedAmount = QStringLiteral("$12.50");
    transaction.amount = Decimal::literal("12.50");
    transaction.tipAmount = Decimal::literal("2.50");
    transaction.canRequestReceipt = true;
    state.postsaleState = Postsale::State{TransactionDetails::State(TransactionDetails::Source::postsale, transaction)};
    return state;
}

// Two typed receipt addresses in turn, as the receipt input sends them, and the same wrapped
// as the flow receives them.
std::array<Receipt::Action, 2> typedReceipts() {
    return {Receipt::Actions::ReceiptInput{EmailOrPhoneInput::typed(QStringLiteral("payer@example.com"), "US")},
            Receipt::Actions::ReceiptInput{EmailOrPhoneInput::typed(QStringLiteral("payer@example.co"), "US")}};
}
Action asFlowAction(const Receipt::Action& action) {
    return Actions::Postsale{Postsale::Actions::TransactionDetails{TransactionDetails::Actions::Receipt{action}}};
}

void PostsaleReducerDirect(benchmark::State& bench) {
    const auto receipts = typedReceipts();
    reduceDirectly(bench, postsaleState(), {asFlowAction(receipts[0]), asFlowAction(receipts[1])});
}
BENCHMARK(PostsaleReducerDirect);

// What the postsale sheet shows of the flow.
struct PostsaleView {
    std::optional<TransactionDetails::State> details;
    bool isApprovedButUnrecorded = false;
    friend bool operator==(const PostsaleView&, const PostsaleView&) = default;
};

// The same typing through the sheet's four scopes, as its screens stack them: the sheet's view
// of the flow, its optional details, the details unwrapped for the summary, and the receipt
// input's part of them; each level subscribed.
void PostsaleScopedReceiptSend(benchmark::State& bench) {
    using DetailsAction = TransactionDetails::Action;
    auto root = Store<State, Action, Environment>::make(postsaleState(), TapToPay::reducer(), Environment{});
    auto sheet = root->scope<PostsaleView, Postsale::Action, Environment>(
        [](const State& state) {
            return PostsaleView{state.postsaleState ? state.postsaleState->details : std::nullopt,
                                !state.unsyncedSales.isEmpty()};
        },
        [](const Postsale::Action& action) -> Action { return Actions::Postsale{action}; }, Environment{});
    auto details = sheet->scope<std::optional<TransactionDetails::State>, DetailsAction, Environment>(
        &PostsaleView::details,
        [](const DetailsAction& action) -> Postsale::Action { return Postsale::Actions::TransactionDetails{action}; },
        Environment{});
    auto summary = details->unwrapped();
    auto receipt = summary->scope<Receipt::State, Receipt::Action, Environment>(
        &TransactionDetails::State::receipt,
        [](const Receipt::Action& action) -> DetailsAction { return TransactionDetails::Actions::Receipt{action}; },
        Environment{});
    int updates = 0;
    auto s1 = sheet->statePublisher().subscribe([&](const PostsaleView&) { ++updates; });
    auto s2 = summary->statePublisher().subscribe([&](const TransactionDetails::State&) { ++updates; });
    auto s3 = receipt->statePublisher().subscribe([&](const Receipt::State&) { ++updates; });
    const auto actions = typedReceipts();
    std::size_t i = 0;
    for (auto _ : bench) {
        const Receipt::Action& action = actions[i++ & 1];
        benchmark::DoNotOptimize(&action);
        receipt->send(action);
        benchmark::DoNotOptimize(receipt->state());
        benchmark::ClobberMemory();
    }
    bench.counters["updates"] = updates;
}
BENCHMARK(PostsaleScopedReceiptSend);

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    return runBenchmarks(argc, argv);
}
