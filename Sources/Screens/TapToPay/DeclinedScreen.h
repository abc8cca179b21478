#pragma once

#include "Screens/Namespace.h"
#include "Screens/TapToPay/DeclinedViewStore.h"
#include "Core/Subject.h"
#include "UI/ViewController.h"

class QLabel;

namespace QM::Screens {

// A charge that did not go through: why, and "Try Again".
class DeclinedScreen : public UI::ViewController {
    Q_OBJECT
public:
    explicit DeclinedScreen(std::shared_ptr<DeclinedViewStore::Store> store, QWidget* parent = nullptr);

private:
    void tryAgain();

    std::shared_ptr<DeclinedViewStore::Store> store_;
    Subscription subscription_;
};

} // namespace QM::Screens
