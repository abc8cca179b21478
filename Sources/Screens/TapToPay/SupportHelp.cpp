#include "Screens/TapToPay/SupportHelp.h"

#include "Support/Screens/Home/SupportHomeScreen.h"
#include "UI/NavigationController.h"

namespace QM::Screens {

DiagnosticsAndLogs::DiagnosticsScreen::Source diagnosticsSource(const FlowStorePtr& store) {
    return DiagnosticsAndLogs::DiagnosticsScreen::Source::over<FlowStore, TapToPay::State>(
        store, [](const TapToPay::State& state) { return state.loginState.value(); });
}

void presentSupportHome(UI::ViewController* from, const FlowStorePtr& store) {
    if (!from || !store) return;
    from->present(Support::SupportHomeScreen::makeModal(diagnosticsSource(store)));
}

} // namespace QM::Screens
