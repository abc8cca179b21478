#pragma once

#include "Screens/TapToPay/FlowStore.h"
#include "Support/Diagnostics/DiagnosticsScreen.h"

namespace QM::UI {
class ViewController;
}

namespace QM::Screens {

// The diagnostics of the support centre read the flow's login.
DiagnosticsAndLogs::DiagnosticsScreen::Source diagnosticsSource(const FlowStorePtr& store);

// The support centre's home, presented over `from` in a stack of its own (the onboarding
// screens' help buttons).
void presentSupportHome(UI::ViewController* from, const FlowStorePtr& store);

} // namespace QM::Screens
