/*
 * Shows one full-screen message card whose "Get Started" button sends Start to the scoped store.
 * The store is kept so the button's callback can reach it for as long as the screen lives.
 */
#include "Screens/TapToPay/StartingScreen.h"

#include <QVBoxLayout>

#include "Screens/Namespace.h"
#include "SupportScreens/Common/MessageActionView.h"

namespace QM::Screens {

StartingScreen::StartingScreen(std::shared_ptr<StartingViewStore::Store> store, QWidget* parent)
    : UI::ViewController(parent), store_(std::move(store)) {
    setObjectName(QStringLiteral("startingScreen"));
    // The card fills the screen: its icon near the top, its button at the bottom edge.
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new SupportScreens::MessageActionView(
        QStringLiteral("Tap to Pay on iPhone has to be set up on this device."),
        QStringLiteral("This will take a few minutes."), SupportScreens::MessageActionView::SourceDomain::tapToPay,
        SupportScreens::MessageActionView::Action{QStringLiteral("Get Started"),
                                                  [this] { store_->send(TapToPay::Actions::Start{}); }}));
}

} // namespace QM::Screens
