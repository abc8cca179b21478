#pragma once

#include <QUrl>

#include <Quillmark/Configuration.h>
#include <Quillmark/Login.h>

#include "Entry/Namespace.h"

namespace QM::UI {
class ViewController;
}

namespace QM::Entry {

// Wraps the controller in a navigation stack unless it is one, styles it and presents it full
// screen over the host's top window. Without a window nothing is shown and the controller is
// deleted.
void presentModally(UI::ViewController* controller, const Configuration& configuration);

// Dismisses `flow` when the kit presented it, with every sheet over it, then hands the reason to
// the completion. A flow the host shows itself is left to the host, which learns of the close the
// same way; only the sheets the flow presented over the host's window go. A flow started over
// `flow` closes first, through its own store, as stopped.
void dismissPresentedFlow(UI::ViewController* flow, DismissalReason reason, const Completion& completion);

void openURLExternally(const QUrl& url);

// Whether the device's system can run the Tap to Pay flow's presentation and stop rules.
bool systemSupportsTapToPay();

} // namespace QM::Entry
