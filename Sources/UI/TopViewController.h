#pragma once

#include "UI/Namespace.h"

class QWidget;

namespace QM::UI {

class ViewController;

// The window the kit presents on: the active top-level window of the host, else its first
// visible one; none while the host shows no window.
QWidget* topWindow();

// The root view controller of the top window: an invisible controller the kit attaches to
// the host's window once, over which it presents its flows. None without a top window.
ViewController* topViewController();

} // namespace QM::UI
