#include "UI/Belonging.h"

#include <QSet>
#include <QWidget>

#include "UI/Namespace.h"

namespace QM::UI {

bool belongsTo(const QWidget* flow, const QWidget* widget) {
    if (!flow) return false;
    // Window by window, towards the one that opened it; each window is passed once, as a proxy
    // may lead back into a window already passed.
    QSet<const QWidget*> passed;
    for (const QWidget* w = widget; w;) {
        if (w == flow || flow->isAncestorOf(w)) return true;
        const QWidget* window = w->window();
        if (passed.contains(window)) return false;
        passed.insert(window);
        // A dialog's parent is the widget it was opened over; a completer's list has none, and
        // hands its focus to the field it completes.
        w = window->parentWidget() ? window->parentWidget() : window->focusProxy();
    }
    return false;
}

} // namespace QM::UI
