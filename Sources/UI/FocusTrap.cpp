#include "UI/FocusTrap.h"

#include <QApplication>
#include <QWidget>

#include "UI/FlowKeys.h"
#include "UI/Namespace.h"

namespace QM::UI {

bool moveFocusWithin(QWidget* container, bool next) {
    // Where the keys are, the flow's control a key typed on a host's control goes to included.
    QWidget* from = FlowKeys::keysHolder();
    if (!container->isAncestorOf(from)) from = container;
    // The window's focus chain is a ring: follow it, keeping only the container's own controls.
    for (QWidget* w = next ? from->nextInFocusChain() : from->previousInFocusChain(); w != from;
         w = next ? w->nextInFocusChain() : w->previousInFocusChain()) {
        if (!container->isAncestorOf(w) || !w->isVisible() || !w->isEnabled() || !(w->focusPolicy() & Qt::TabFocus))
            continue;
        if (w->focusProxy()) continue; // reached through its proxy
        w->setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
        return true;
    }
    return false;
}

} // namespace QM::UI
