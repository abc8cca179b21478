/*
 * Hosts one screen widget edge to edge and names itself after its configuration. On each resize it
 * narrows the column with side margins from UI::ReadableColumn, except for web view pages. The
 * area beside the column takes the window colour from the screen's own palette.
 */
#include "Screens/TapToPay/ScreenViewController.h"

#include <QVBoxLayout>

#include "Screens/Namespace.h"

namespace QM::Screens {

ScreenViewController::ScreenViewController(Navigation::Configuration configuration, QWidget* root, QWidget* parent)
    : UI::ViewController(parent), configuration_(std::move(configuration)), root_(root) {
    // Keeps the description only up to its first "(", so a description such as "tips(x)" gives the
    // name "screen.tips".
    setObjectName(QStringLiteral("screen.") + configuration_.description().section(u'(', 0, 0));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    if (root_) layout->addWidget(root_);
    // Beside a narrowed column the screen's own background goes on.
    if (root_) {
        QPalette sides = palette();
        // Copied once, at construction; later palette changes on root_ are not followed here.
        sides.setColor(QPalette::Window, root_->palette().color(QPalette::Window));
        setPalette(sides);
        setAutoFillBackground(true);
    }
    refreshNavigationItem();
}

void ScreenViewController::resizeEvent(QResizeEvent* event) {
    UI::ViewController::resizeEvent(event);
    // A page of the web application lays itself out for any width.
    if (configuration_.kind == Navigation::Configuration::Kind::webview) return;
    const int side = UI::ReadableColumn::sideMargin(width());
    // The margins go on this controller's layout, so the screen widget gets the width minus two
    // side margins.
    layout()->setContentsMargins(side, 0, side, 0);
}

void ScreenViewController::refreshNavigationItem() {
    setTitle(configuration_.title().value_or(QString()));
    // Only ever hides the back button; a back-navigable configuration leaves whatever was set
    // before.
    if (!configuration_.isBackNavigable()) setHidesBackButton(true);
}

} // namespace QM::Screens
