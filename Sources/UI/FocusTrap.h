#pragma once

#include "UI/Namespace.h"

class QWidget;

namespace QM::UI {

// Moves the keyboard focus to the next (or previous) control inside `container` only, so Tab
// never reaches what lies under a sheet or an alert. Returns false when it holds no control.
bool moveFocusWithin(QWidget* container, bool next);

} // namespace QM::UI
