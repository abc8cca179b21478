#include "UI/TopViewController.h"

#include <QApplication>
#include <QDialog>
#include <QWidget>

#include "UI/Namespace.h"
#include "UI/ViewController.h"

namespace QM::UI {

namespace {
const char* const rootName = "qmWindowRootViewController";

// The kit's own presented screens and passing popups are not host windows.
bool isHostWindow(const QWidget* widget) {
    if (!widget || !widget->isWindow() || !widget->isVisible() || qobject_cast<const QDialog*>(widget)) return false;
    const Qt::WindowType type = widget->windowType();
    return type == Qt::Window || type == Qt::Dialog;
}
} // namespace

QWidget* topWindow() {
    if (QWidget* active = QApplication::activeWindow(); isHostWindow(active)) return active;
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (isHostWindow(widget)) return widget;
    return nullptr;
}

ViewController* topViewController() {
    QWidget* window = topWindow();
    if (!window) return nullptr;
    if (auto* root = window->findChild<ViewController*>(QLatin1String(rootName), Qt::FindDirectChildrenOnly))
        return root;
    auto* root = new ViewController(window);
    root->setObjectName(QLatin1String(rootName));
    root->hide(); // it only presents; the host's window stays as it is
    return root;
}

} // namespace QM::UI
