#pragma once

#include "Core/Subject.h"
#include "Screens/Namespace.h"
#include "Screens/TapToPay/TapToPayViewStore.h"
#include "UI/ViewController.h"

class QLabel;
class QPushButton;

namespace QM::Screens {

class ActivityIndicator;

// The card read in progress, turning from the first moment of the read until its charge
// ends, or the read's error with "Try Again".
class TapToPayScreen : public UI::ViewController {
    Q_OBJECT
public:
    explicit TapToPayScreen(std::shared_ptr<TapToPayViewStore::Store> store, QWidget* parent = nullptr);

private:
    void display(const TapToPayViewStore::ViewState& state);

    std::shared_ptr<TapToPayViewStore::Store> store_;
    QLabel* text_ = nullptr;
    ActivityIndicator* spinner_ = nullptr;
    QPushButton* tryAgain_ = nullptr;
    Subscription subscription_;
};

} // namespace QM::Screens
