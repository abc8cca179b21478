#pragma once

#include "UI/Namespace.h"

class QWidget;

namespace QM::UI {

// Fills `screen` with a frameless vertical scroll area and gives back the widget to lay
// the screen's content on.
QWidget* addScrollingContent(QWidget* screen);

} // namespace QM::UI
