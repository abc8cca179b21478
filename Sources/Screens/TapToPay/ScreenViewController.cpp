#include "Screens/TapToPay/ScreenViewController.h"

#include <QVBoxLayout>

#include "Screens/Namespace.h"

namespace QM::Screens {

ScreenViewController::ScreenViewController(Navigation::Configuration configuration, QWidget* root, QWidget* parent)
    : UI::ViewController(parent), configuration_(std::move(configuration)), root_(root) {
    setObjectName(QStringLiteral("screen.") + configuration_.description().section(u'(', 0, 0));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    if (root_) layout->addWidget(root_);
    refreshNavigationItem();
}

void ScreenViewController::refreshNavigationItem() {
    setTitle(configuration_.title().value_or(QString()));
    if (!configuration_.isBackNavigable()) setHidesBackButton(true);
}

} // namespace QM::Screens
