/*
 * Runs the receipt input as a small state machine. A send moves the input from idle to loading and
 * starts a backend request, and the answer shows success or failure. Every outcome schedules, on
 * the environment's clock, a follow-up that returns the input to idle or hides it. Only the idle
 * form accepts a send, which keeps one send in flight.
 */
#include "Architecture/Receipt/ReceiptReducer.h"

#include "Architecture/Namespace.h"
#include "Core/Overloaded.h"

namespace QM::Architecture::Receipt {

namespace {

using ReceiptEffect = Effect<Action>;
using Visible = InputVisibility::VisibleState;

// The success and failure forms stay this long before their follow-up action arrives.
constexpr auto kFollowUpDelay = std::chrono::milliseconds(2000);

// The task captures its own copies of the client, id and contact, so it does not reach back into
// the state. Its answer always comes back as ReceiveReceiptResponse, whether success or failure.
ReceiptEffect sendEffect(const Environment& environment, QUuid id, ReceiptContactInfo contact) {
    return ReceiptEffect::task(
        [api = environment.api, id, contact = std::move(contact)](Sender<Action> send) -> QCoro::Task<> {
            Resource resource = Resource::receipt(ReceiptRequest{id, contact});
            auto result = co_await api.request<Transaction>(std::move(resource));
            send(Actions::ReceiveReceiptResponse{std::move(result)});
        });
}

} // namespace

Reducer<State, Action, Environment> reducer() {
    return Reducer<State, Action, Environment>(
        [](State& state, const Action& action, Environment& environment) -> std::optional<ReceiptEffect> {
            using namespace Actions;
            return std::visit(
                overloaded{
                    [&](const ReceiptInput& a) -> std::optional<ReceiptEffect> {
                        state.input = a.input;
                        return std::nullopt;
                    },
                    [&](const SendReceiptRequest& a) -> std::optional<ReceiptEffect> {
                        // One receipt at a time: a send while one runs, or while the last one's
                        // outcome waits for its follow-up, would mail the payer twice and let that
                        // follow-up overwrite the newer send's state.
                        if (state.inputVisibility != InputVisibility::visible(Visible::idle)) return std::nullopt;
                        // Loading is set before the contact check, so both branches leave the idle
                        // form and block a second send.
                        state.inputVisibility = InputVisibility::visible(Visible::loading);
                        if (!state.input.contactInfo) {
                            // Nothing to send to: shown as a failed send.
                            state.inputVisibility = InputVisibility::visible(Visible::failure);
                            return ReceiptEffect::sendAfter(environment.clock, kFollowUpDelay, MakeReceiptInputIdle{});
                        }
                        return sendEffect(environment, a.transactionID, *state.input.contactInfo);
                    },
                    [&](const ReceiveReceiptResponse& a) -> std::optional<ReceiptEffect> {
                        // A failed request keeps what was typed, so the merchant can send again
                        // once the input returns to idle.
                        if (!a.result.isSuccess()) {
                            state.inputVisibility = InputVisibility::visible(Visible::failure);
                            return ReceiptEffect::sendAfter(environment.clock, kFollowUpDelay, MakeReceiptInputIdle{});
                        }
                        // Success clears the typed text. With multiple receipts allowed, the input
                        // returns to idle for another send; otherwise it is hidden after the
                        // pause.
                        state.input = EmailOrPhoneInput::empty();
                        state.inputVisibility = InputVisibility::visible(Visible::success);
                        if (state.canSendMultipleReceipts)
                            return ReceiptEffect::sendAfter(environment.clock, kFollowUpDelay, MakeReceiptInputIdle{});
                        return ReceiptEffect::sendAfter(environment.clock, kFollowUpDelay, HideReceiptInput{});
                    },
                    [&](const HideReceiptInput&) -> std::optional<ReceiptEffect> {
                        // Hiding also clears the text.
                        state.input = EmailOrPhoneInput::empty();
                        state.inputVisibility = InputVisibility::hiddenInput();
                        return std::nullopt;
                    },
                    [&](const MakeReceiptInputIdle&) -> std::optional<ReceiptEffect> {
                        // Only the form changes here; the typed input is left as it was.
                        state.inputVisibility = InputVisibility::visible(Visible::idle);
                        return std::nullopt;
                    },
                },
                action);
        });
}

} // namespace QM::Architecture::Receipt
