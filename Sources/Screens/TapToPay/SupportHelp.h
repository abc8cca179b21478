#pragma once

#include "Screens/Namespace.h"
#include "Screens/TapToPay/OnboardingViewStore.h"
#include "SupportScreens/Diagnostics/DiagnosticsScreen.h"

namespace QM::UI {
class ViewController;
}

namespace QM::Screens {

// The diagnostics of the support centre read the flow's login; their events go to the flow's analytics.
DiagnosticsAndLogs::DiagnosticsScreen::Source
diagnosticsSource(const std::shared_ptr<OnboardingViewStore::Store>& store);

// The support centre's home, presented over `from` in a stack of its own (the onboarding
// screens' help buttons).
void presentSupportHome(UI::ViewController* from, const std::shared_ptr<OnboardingViewStore::Store>& store);

} // namespace QM::Screens
