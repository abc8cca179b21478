#pragma once

#include "UI/Namespace.h"

class QWidget;

namespace QM::UI {

// Whether `widget` is part of `flow`, across windows: a dialog the flow (or a screen of it) opened
// is the flow's through the widget it was opened over, and a popup (a completer's list, a
// drop-down's list, a menu) through the control it serves. Null is no part of any flow.
bool belongsTo(const QWidget* flow, const QWidget* widget);

// Whether `widget` is part of any of the kit's screens (view controllers), across windows as
// belongsTo goes: a flow, a sheet over it, an alert or a dialog of theirs. The host's own
// controls are none of them.
bool isKits(const QWidget* widget);

} // namespace QM::UI
