#pragma once

#include "Screens/Common/TapToPayStore.h"
#include "SupportScreens/Diagnostics/DiagnosticsScreen.h"

namespace QM::UI {
class ViewController;
}

namespace QM::Screens {

// The diagnostics of the support centre read the flow's login.
DiagnosticsAndLogs::DiagnosticsScreen::Source diagnosticsSource(const TapToPayStorePtr& store);

// The support centre's home, presented over `from` in a stack of its own (the onboarding
// screens' help buttons).
void presentSupportHome(UI::ViewController* from, const TapToPayStorePtr& store);

} // namespace QM::Screens
