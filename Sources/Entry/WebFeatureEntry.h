#pragma once

#include <Quillmark/Configuration.h>
#include <Quillmark/Login.h>

#include "Architecture/WebFeature/WebFeatureConfiguration.h"
#include "Entry/Namespace.h"

namespace QM::UI {
class ViewController;
}

namespace QM::Entry {

// One web feature, logged in with the host's credential, not presented: its own client and
// store, the login already under way, and its navigation. The completion hears of the close
// once, after the kit took the feature's screens away.
UI::ViewController* makeWebFeatureFlow(WebFeatureConfiguration::Kind kind, const QString& subscriptionKey,
                                       const LoginCredential& loginCredential, const Configuration& configuration,
                                       Completion completion);

// The same, presented full screen over the host's window (nothing without one).
void startWebFeature(WebFeatureConfiguration::Kind kind, const QString& subscriptionKey,
                     const LoginCredential& loginCredential, const Configuration& configuration, Completion completion);

// Gives the support centre's link articles the kit's own page view, so they show in place.
void registerSupportWebView();

} // namespace QM::Entry
