#pragma once

#include <memory>

#include "Architecture/WebFeature/WebFeatureReducer.h"
#include "Screens/Namespace.h"
#include "SupportContent/LoadingScreenStore.h"

namespace QM::Screens {

// The root loading screen's store: the feature's loading state, its retry sent back as the
// feature's own action.
using WebFeatureLoadingStore = LoadingScreenStore<WebFeature::Action>;

inline std::shared_ptr<WebFeatureLoadingStore::ViewStore>
scopeLoadingScreen(const std::shared_ptr<WebFeature::WebFeatureStore>& store) {
    return WebFeatureLoadingStore::scopeFrom<WebFeature::State, WebFeature::Environment>(
        store, [](const WebFeature::State& state) { return state.initialLoad; });
}

} // namespace QM::Screens
