#pragma once

#include <optional>

#include "Screens/ManualCardEntry/ManualCardEntryViewStore.h"

namespace QM::ManualCardProcessing {

using ManualCardEntry::TapToPayStore;

// What the processing screen reads, afresh each time it needs it.
struct ViewState {
    std::optional<Mode> mode;
    std::optional<ManualCardExpandedProcessingDetails> details;
    std::optional<ManualCardEntrySettings> settings;

    static ViewState from(const TapToPay::State& state) {
        return {state.manualCardEntryMode, state.manualCardEntryDetails, state.manualCardEntrySettings()};
    }
};

} // namespace QM::ManualCardProcessing
