/*
 * Reduces one payment's details. Cancel and refund share one backend task, and its answer is
 * recorded, then paused on the environment's clock. After that pause, a failure resets the update
 * to idle and a success replaces the shown payment. detailsWithReceiptReducer adds the receipt
 * reducer, limited to the receipt part of the state, in front of this one.
 */
#include "Architecture/TransactionDetails/TransactionDetailsReducer.h"

#include "Architecture/Namespace.h"
#include "Architecture/Receipt/ReceiptReducer.h"
#include "Core/Overloaded.h"

namespace QM::Architecture::TransactionDetails {

namespace {

using DetailsEffect = Effect<Action>;

// The api and the resource are captured into the task; the result, success or failure, comes back
// as ReceiveTransactionUpdate.
DetailsEffect updateEffect(const Environment& environment, Resource resource) {
    return DetailsEffect::task(
        [api = environment.api, resource = std::move(resource)](Sender<Action> send) -> QCoro::Task<> {
            auto result = co_await api.requestStrictly<Transaction>(resource);
            send(Actions::ReceiveTransactionUpdate{std::move(result)});
        });
}

} // namespace

Reducer<State, Action, Environment> reducer() {
    return Reducer<State, Action, Environment>(
        [](State& state, const Action& action, Environment& environment) -> std::optional<DetailsEffect> {
            using namespace Actions;
            return std::visit(
                overloaded{
                    [&](const ReceiveTransactionUpdate& a) -> std::optional<DetailsEffect> {
                        // Recorded first, so the result shows during the pause that follows.
                        state.transactionUpdate.finish(a.result);
                        if (!a.result.isSuccess()) {
                            // The error stays visible for two seconds before the update goes back
                            // to idle.
                            return DetailsEffect::sendAfter(environment.clock, std::chrono::milliseconds(2000),
                                                            ResetTransactionToIdle{});
                        }
                        // On success, the returned payment replaces the shown one one second
                        // later, through UpdateTransaction.
                        return DetailsEffect::sendAfter(environment.clock, std::chrono::milliseconds(1000),
                                                        UpdateTransaction{a.result.value()});
                    },
                    [&](const Receipt& a) -> std::optional<DetailsEffect> {
                        // Only a successful receipt response changes the details. The payment it
                        // returns replaces the shown one, and the sent flag comes from its
                        // receiptsSent, so an empty list gives false.
                        if (const auto* response =
                                std::get_if<::QM::Architecture::Receipt::Actions::ReceiveReceiptResponse>(&a.action)) {
                            if (response->result.isSuccess()) {
                                state.transaction = response->result.value();
                                state.receipt.hasSentTransactionReceipt = !state.transaction.receiptsSent.isEmpty();
                            }
                        }
                        return std::nullopt;
                    },
                    [&](const UpdateTransaction& a) -> std::optional<DetailsEffect> {
                        state.transaction = a.transaction;
                        // Here the flag comes from receiptRecipients.
                        state.receipt.hasSentTransactionReceipt = !state.transaction.receiptRecipients.isEmpty();
                        return std::nullopt;
                    },
                    [&](const CancelTransaction&) -> std::optional<DetailsEffect> {
                        // A cancel or refund goes out once: a repeat while one runs is dropped.
                        if (state.transactionUpdate.isLoading()) return std::nullopt;
                        // Marking it loading is what makes the guard above drop a second tap.
                        state.transactionUpdate.startLoading();
                        return updateEffect(environment, Resource::cancelTransaction(state.transaction.uuid));
                    },
                    [&](const RefundTransaction&) -> std::optional<DetailsEffect> {
                        if (state.transactionUpdate.isLoading()) return std::nullopt;
                        state.transactionUpdate.startLoading();
                        return updateEffect(environment, Resource::refundTransaction(state.transaction.uuid));
                    },
                    [&](const ResetTransactionToIdle&) -> std::optional<DetailsEffect> {
                        state.transactionUpdate = Loadable<Transaction, APIError>::idle();
                        return std::nullopt;
                    },
                    // Seen by the flow around the details, which closes or leaves them.
                    [](const Done&) -> std::optional<DetailsEffect> { return std::nullopt; },
                    [](const OnDisappear&) -> std::optional<DetailsEffect> { return std::nullopt; },
                },
                action);
        });
}

Reducer<State, Action, Environment> detailsWithReceiptReducer() {
    using DetailsReducer = Reducer<State, Action, Environment>;
    // The receipt reducer sees only State::receipt, only actions in the Receipt case, and the
    // receipt environment made from the details environment.
    auto receipt = ::QM::Architecture::Receipt::reducer().pullback<State, Action, Environment>(
        &State::receipt, CasePath<Action, Actions::Receipt>{}, [](const Environment& e) { return e.receipt(); });
    // The receipt reducer is listed first, then the details reducer.
    return DetailsReducer::combine({receipt, reducer()});
}

} // namespace QM::Architecture::TransactionDetails
