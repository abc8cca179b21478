#pragma once

#include <Quillmark/Configuration.h>

#include "Architecture/Navigation/Navigation.h"
#include "Screens/Common/TapToPayStore.h"
#include "Screens/Namespace.h"

class QWidget;

namespace QM::Screens {

class ScreenViewController;

// The screen of one configuration over the flow's store, with the child stores it needs; the
// stores it makes live as long as the screen.
QWidget* makeScreen(const Navigation::Configuration& configuration, const TapToPayStorePtr& store,
                    const Configuration& hostConfiguration);

// The screen in its controller, styled with the host's style.
ScreenViewController* makeScreenViewController(const Navigation::Configuration& configuration,
                                               const TapToPayStorePtr& store, const Configuration& hostConfiguration);

} // namespace QM::Screens
