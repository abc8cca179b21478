#pragma once

#include <memory>
#include <optional>

#include <QString>

#include "Architecture/ManualCardEntry/ManualCardEntryServices.h"
#include "Architecture/Namespace.h"
#include "Architecture/TapToPay/SaleRecorder.h"
#include "Architecture/TapToPay/TapToPayAction.h"
#include "Core/Effect.h"

namespace QM::Architecture::ManualCardEntry {

// What the keyed charge does to the world once its challenge has finished.
namespace Effects {

// The id the processing runs under: a failed keyed charge ends it, so no late answer charges the card.
inline QString processingID() { return QStringLiteral("manualCardEntry.processing"); }

// Buys the card reference with the challenge's token (none when the challenge could not run here),
// then collects the device data. Sends setCardRef, setKountSessionID, setTransactionType with
// manualCardEntry and startTransaction in that order, or manualCardEntryFailed at the first step that
// fails. Once the flow is over (`recorder` says it closed, or the store is gone) or the processing
// was cancelled, no further step starts and nothing more is sent: a step already on its way runs to
// its end and its answer is dropped.
Effect<TapToPay::Action> process(ManualCardEntryServices services,
                                 std::shared_ptr<const TapToPay::SaleRecorder> recorder, Mode mode,
                                 ManualCardEntrySettings settings, ManualCardExpandedProcessingDetails details,
                                 std::optional<QString> challengeToken);

} // namespace Effects

} // namespace QM::Architecture::ManualCardEntry
