/*
 * Runs the keyed charge after its challenge as one cancellable task. The task requests the card
 * reference and stores it through an action, then collects device data. On success it sends the
 * session id, the transaction type and the start of the transaction. Before each step, and again
 * when each answer arrives, `isOver` consults the sender's lifetime and the sale recorder, so a
 * late answer is dropped rather than acted on. Any failing step ends in a single
 * `ManualCardEntryFailed` action.
 */
#include "Architecture/ManualCardEntry/ManualCardEntryEffects.h"

#include "Architecture/Namespace.h"
#include "Core/Log.h"

namespace QM::Architecture::ManualCardEntry::Effects {

namespace {

using Kind = ManualCardEntryError::Kind;
namespace Actions = TapToPay::Actions;

// The card path's developer lines go to standard output only, never to the diagnostics log.
void print(const QString& line) { Log::print(line); }

// Every failure on this path leaves through this one action.
void fail(const Sender<TapToPay::Action>& send, ManualCardEntryError error) {
    send(Actions::ManualCardEntryFailed{std::move(error)});
}

// A successful collection must set the session id and the transaction type before
// `StartTransaction`, so the transaction starts with both in place. A failure with text carries
// that text; one without text gets the general kind.
void deviceDataCollected(const Sender<TapToPay::Action>& send, const ManualCardEntryServices::DeviceData& data) {
    if (data.success) {
        send(Actions::SetKountSessionID{data.sessionID});
        send(Actions::SetTransactionType{TapToPay::TransactionType::manualCardEntry});
        send(Actions::StartTransaction{});
        print(QStringLiteral("*** Kount success: ") + Log::outside(data.sessionID));
    } else if (data.error) {
        fail(send, ManualCardEntryError::carrying(Kind::kountError, *data.error));
        print(QStringLiteral("*** Kount failed with error: ") + Log::outside(*data.error));
    } else {
        fail(send, ManualCardEntryError::of(Kind::kountGeneralError));
        print(QStringLiteral("*** Kount failed without error"));
    }
}

// The flow closed, its store is gone, or the processing was cancelled (a failure, or the merchant
// going back): the charge goes no further.
bool isOver(const Sender<TapToPay::Action>& send, const TapToPay::SaleRecorder* recorder) {
    // A null lifetime or a null recorder counts as not over, so either one alone can end the flow.
    return (send.lifetime && send.lifetime->hasEnded()) || (recorder && recorder->isClosed());
}

} // namespace

Effect<TapToPay::Action> process(ManualCardEntryServices services,
                                 std::shared_ptr<const TapToPay::SaleRecorder> recorder, Mode mode,
                                 ManualCardEntrySettings settings, ManualCardExpandedProcessingDetails details,
                                 std::optional<QString> challengeToken) {
    // Everything is moved into the task's captures so it outlives this call. Marking the task
    // cancellable under `processingID` lets the processing be cancelled, and `isOver` then stops
    // it at its next check.
    return Effect<TapToPay::Action>::task(
               [services = std::move(services), recorder = std::move(recorder), mode = std::move(mode),
                settings = std::move(settings), details = std::move(details),
                token = std::move(challengeToken)](Sender<TapToPay::Action> send) -> QCoro::Task<> {
                   // A challenge that ends after the flow's close sends the card nowhere.
                   if (isOver(send, recorder.get())) {
                       print(QStringLiteral("*** Processing ended before cardRef: nothing sent"));
                       co_return;
                   }
                   print(QStringLiteral("*** Using token to contact cardRef..."));
                   // The card reference is awaited even if the flow closes meanwhile. The check
                   // after it is what keeps the answer from going further.
                   const auto result = co_await services.cardRef(mode, settings, details, token);
                   // The card reference went out before the processing ended: its answer starts nothing more.
                   if (isOver(send, recorder.get())) {
                       print(QStringLiteral("*** cardRef came after the processing ended: no device data"));
                       co_return;
                   }
                   // Any request failure is folded into `cardRefError`, carrying the text from
                   // `describe`.
                   if (result.isFailure()) {
                       fail(send, ManualCardEntryError::carrying(Kind::cardRefError,
                                                                 ManualCardEntryCardRef::describe(result.error())));
                       co_return;
                   }
                   const auto& response = result.value();
                   // An answer that succeeded but holds no card reference still fails the charge.
                   if (!response.cardRef) {
                       print(QStringLiteral("*** No cardRef in cardRef response, failure"));
                       fail(send, ManualCardEntryError::of(Kind::cardRefNotFoundError));
                       co_return;
                   }
                   // The card reference is stored before device data is collected, so it is
                   // already set when the transaction starts.
                   send(Actions::SetCardRef{*response.cardRef});
                   // The callback copies `send` and the shared recorder because it may run after
                   // this task has returned.
                   services.collectDeviceData(
                       mode, settings, [send, recorder](const ManualCardEntryServices::DeviceData& data) {
                           // Collected once the processing ended: the charge is not started.
                           if (isOver(send, recorder.get())) {
                               print(QStringLiteral("*** Device data came after the processing ended: no charge"));
                               return;
                           }
                           deviceDataCollected(send, data);
                       });
                   // This line is logged once collection has been started; the device-data
                   // callback may run before or after it.
                   print(QStringLiteral("*** cardRef successful: ") + response.description());
               })
        .cancellable(processingID());
}

} // namespace QM::Architecture::ManualCardEntry::Effects
