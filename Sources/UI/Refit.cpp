/*
 * Calls updateGeometry on the widget and on each parent in turn, stopping after the first window.
 */
#include "UI/Refit.h"

#include <QWidget>

#include "UI/Namespace.h"

namespace QM::UI {

void refit(QWidget* changed) {
    for (QWidget* w = changed; w; w = w->isWindow() ? nullptr : w->parentWidget()) w->updateGeometry();
}

} // namespace QM::UI
