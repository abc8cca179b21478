#pragma once

#include "Core/Subject.h"
#include "Screens/TapToPay/TapToPayViewStore.h"
#include "UI/ViewController.h"

class QLabel;
class QProgressBar;
class QPushButton;

namespace QM::Screens {

// The card read in progress, or the read's error with "Try Again".
class TapToPayScreen : public UI::ViewController {
    Q_OBJECT
public:
    explicit TapToPayScreen(std::shared_ptr<TapToPayProgress::ViewStore> store, QWidget* parent = nullptr);

private:
    void display(const TapToPayProgress::ViewState& state);

    std::shared_ptr<TapToPayProgress::ViewStore> store_;
    QLabel* text_ = nullptr;
    QProgressBar* spinner_ = nullptr;
    QPushButton* tryAgain_ = nullptr;
    Subscription subscription_;
};

} // namespace QM::Screens
