/*
 * Builds a diagnostics source over the onboarding view store, reading its login and reporting to
 * the store's tracker, and presents the support home modally with that source.
 */
#include "Screens/TapToPay/SupportHelp.h"

#include "Screens/Namespace.h"
#include "SupportScreens/Home/SupportHomeScreen.h"
#include "UI/NavigationController.h"

namespace QM::Screens {

DiagnosticsAndLogs::DiagnosticsScreen::Source
diagnosticsSource(const std::shared_ptr<OnboardingViewStore::Store>& store) {
    // The source takes only the login from the view state, and the tracker from the store's
    // environment; the store is dereferenced here.
    return DiagnosticsAndLogs::DiagnosticsScreen::Source::over<OnboardingViewStore::Store,
                                                               OnboardingViewStore::ViewState>(
        store, [](const OnboardingViewStore::ViewState& state) { return state.login; }, store->environment().tracker);
}

void presentSupportHome(UI::ViewController* from, const std::shared_ptr<OnboardingViewStore::Store>& store) {
    // Checked before diagnosticsSource is called, because it dereferences the store; with either
    // pointer null, nothing is presented.
    if (!from || !store) return;
    from->present(SupportScreens::SupportHomeScreen::makeModal(diagnosticsSource(store)));
}

} // namespace QM::Screens
