#pragma once

#include "Screens/Namespace.h"
#include "Screens/TapToPay/StartingViewStore.h"
#include "UI/ViewController.h"

namespace QM::Screens {

// Tells a merchant on a new device that Tap to Pay has to be set up; "Get Started" starts it.
class StartingScreen : public UI::ViewController {
    Q_OBJECT
public:
    explicit StartingScreen(std::shared_ptr<StartingViewStore::Store> store, QWidget* parent = nullptr);

private:
    std::shared_ptr<StartingViewStore::Store> store_;
};

} // namespace QM::Screens
