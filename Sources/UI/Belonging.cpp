#include "UI/Belonging.h"

#include <QSet>
#include <QWidget>

#include "UI/Namespace.h"
#include "UI/ViewController.h"

namespace QM::UI {

namespace {

// Walks from `widget` towards what it belongs to, window by window, until `found` says so.
template <typename Found>
bool walkOut(const QWidget* widget, Found found) {
    // Each window is passed once, as a proxy may lead back into a window already passed.
    QSet<const QWidget*> passed;
    for (const QWidget* w = widget; w;) {
        if (found(w)) return true;
        const QWidget* window = w->window();
        if (passed.contains(window)) return false;
        passed.insert(window);
        // A dialog's parent is the widget it was opened over; a completer's list has none, and
        // hands its focus to the field it completes.
        w = window->parentWidget() ? window->parentWidget() : window->focusProxy();
    }
    return false;
}

} // namespace

bool belongsTo(const QWidget* flow, const QWidget* widget) {
    if (!flow) return false;
    return walkOut(widget, [flow](const QWidget* w) { return w == flow || flow->isAncestorOf(w); });
}

bool isKits(const QWidget* widget) {
    return walkOut(widget, [](const QWidget* w) {
        for (const QWidget* inner = w;; inner = inner->parentWidget()) {
            if (qobject_cast<const ViewController*>(inner)) return true;
            if (inner->isWindow()) return false;
        }
    });
}

} // namespace QM::UI
