#pragma once

#include <memory>
#include <optional>

#include "API/Models/LoginResponse.h"
#include "Screens/Common/TapToPayStore.h"
#include "Screens/Namespace.h"

namespace QM::Screens {

// What the onboarding waits, the not-enabled notice and the support centre's home read of the flow:
// only the login, which the diagnostics behind their help show. They send nothing.
struct OnboardingViewStore {
    struct ViewState {
        std::optional<LoginResponse> login;

        static ViewState from(const TapToPay::State& state) { return {state.loginState.value()}; }
        friend bool operator==(const ViewState&, const ViewState&) = default;
    };

    using ViewAction = NoViewAction;
    using Store = ViewStoreOf<ViewState, ViewAction>;

    static std::shared_ptr<Store> scope(const TapToPayStorePtr& store) {
        return scopeView<ViewState, ViewAction>(store, &ViewState::from);
    }
};

} // namespace QM::Screens
