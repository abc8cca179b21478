#include "Screens/TapToPay/SupportHelp.h"

#include "SupportScreens/Home/SupportHomeScreen.h"
#include "UI/NavigationController.h"

namespace QM::Screens {

DiagnosticsAndLogs::DiagnosticsScreen::Source diagnosticsSource(const TapToPayStorePtr& store) {
    return DiagnosticsAndLogs::DiagnosticsScreen::Source::over<TapToPayStore, TapToPay::State>(
        store, [](const TapToPay::State& state) { return state.loginState.value(); });
}

void presentSupportHome(UI::ViewController* from, const TapToPayStorePtr& store) {
    if (!from || !store) return;
    from->present(Support::SupportHomeScreen::makeModal(diagnosticsSource(store)));
}

} // namespace QM::Screens
