#pragma once

#include <QString>

#include "Core/Namespace.h"

namespace QM::Core::ApplicationState {

// Posted on the default notification centre when the host app comes back to
// the foreground or goes to the background.
const QString& willEnterForegroundNotification();
const QString& didEnterBackgroundNotification();

// Posts the two notifications from the GUI application's state changes. Done
// once, when the default notification centre is first used in a GUI app.
void installObserver();

} // namespace QM::Core::ApplicationState
