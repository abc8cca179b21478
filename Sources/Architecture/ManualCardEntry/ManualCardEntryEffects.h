#pragma once

#include <optional>

#include <QString>

#include "Architecture/ManualCardEntry/ManualCardEntryServices.h"
#include "Architecture/Namespace.h"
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
// fails.
Effect<TapToPay::Action> process(ManualCardEntryServices services, Mode mode, ManualCardEntrySettings settings,
                                 ManualCardExpandedProcessingDetails details, std::optional<QString> challengeToken);

} // namespace Effects

} // namespace QM::Architecture::ManualCardEntry
