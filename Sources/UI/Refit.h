#pragma once

#include "UI/Namespace.h"

class QWidget;

namespace QM::UI {

// Tells `changed` and every widget above it, up to its window, that its size hint may have
// changed. Qt keeps each layout item's height-for-width and passes a change up one level
// only: a wrapping label two levels down otherwise leaves the outer layouts handing out the
// old heights, and a box that shrank keeps its old height, stretched.
void refit(QWidget* changed);

} // namespace QM::UI
