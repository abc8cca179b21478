#include "Architecture/ManualCardEntry/ManualCardEntryEffects.h"
#include "Architecture/Namespace.h"
#include "Architecture/TapToPay/TapToPayReduce.h"

namespace QM::Architecture::TapToPay {

namespace {

using Kind = Navigation::Configuration::Kind;

} // namespace

Reduced reduce(State& state, const Actions::CloseTapToPay& action, Environment& environment) {
    // A keyed charge not yet sent goes no further, and the flow keeps nothing of the typed card.
    state.isClosed = true;
    state.cardRef.reset();
    state.kountSessionID.reset();
    state.manualCardEntryDetails.reset();
    return TapToPayEffect::merge(TapToPayEffect::cancel(ManualCardEntry::Effects::processingID()),
                                 Effects::close(environment, action.reason, state.unsyncedSales));
}

Reduced reduce(State& state, const Actions::SynchronizeNavigation& action, Environment&) {
    if (state.selectedTransaction && !action.navigation.contains(Kind::transactionDetails)) {
        state.selectedTransaction.reset();
    }
    // Going back from the processing screen abandons the keyed charge: no late answer may start it.
    const bool leftProcessing =
        state.navigation.contains(Kind::manualCardProcessor) && !action.navigation.contains(Kind::manualCardProcessor);
    state.navigation = action.navigation;
    if (leftProcessing) return TapToPayEffect::cancel(ManualCardEntry::Effects::processingID());
    return std::nullopt;
}

Reduced reduce(State&, const Actions::OpenURL& action, Environment& environment) {
    return Effects::openURL(environment, action.url);
}

Reduced reduce(State& state, const Actions::ShowSupport&, Environment&) {
    state.navigation = Navigation::navigate({Kind::presale, Kind::support});
    return std::nullopt;
}

} // namespace QM::Architecture::TapToPay
