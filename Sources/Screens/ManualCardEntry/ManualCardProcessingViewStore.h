#pragma once

#include <memory>
#include <optional>
#include <variant>

#include <Quillmark/Mode.h>

#include "Screens/Common/TapToPayStore.h"
#include "Screens/Namespace.h"

namespace QM::Screens {

// What the processing screen reads of the flow, and what it sends: the challenge's end, or the
// keyed charge's failure.
struct ManualCardProcessingViewStore {
    struct ViewState {
        // The challenge page's host; none when the card form was never submitted.
        std::optional<Mode> mode;

        static ViewState from(const TapToPay::State& state) { return {state.manualCardEntryMode}; }
        friend bool operator==(const ViewState&, const ViewState&) = default;
    };

    using ViewAction =
        std::variant<TapToPay::Actions::ManualCardChallengeFinished, TapToPay::Actions::ManualCardEntryFailed>;
    using Store = ViewStoreOf<ViewState, ViewAction>;

    static std::shared_ptr<Store> scope(const TapToPayStorePtr& store) {
        return scopeView<ViewState, ViewAction>(store, &ViewState::from);
    }
};

} // namespace QM::Screens
