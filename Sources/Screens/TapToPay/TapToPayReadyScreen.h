#pragma once

#include "Core/Subject.h"
#include "Screens/Namespace.h"
#include "Screens/TapToPay/OnboardingWaitScreen.h"

namespace QM::Screens {

class CheckmarkView;
class ConfettiView;

// The first reader set-up: a wait screen that turns into a success screen (new title, the
// checkmark drawing itself, confetti) when the domain reports the reader ready for the first
// time. The domain moves on to the charge screen by itself.
class TapToPayReadyScreen : public OnboardingWaitScreen {
    Q_OBJECT
public:
    TapToPayReadyScreen(std::shared_ptr<OnboardingViewStore::Store> store, const Style& style,
                        QWidget* parent = nullptr);

    static const QString& readyTitle();
    bool isShowingReady() const { return isReady_; }
    ConfettiView* confetti() const { return confetti_; }
    CheckmarkView* checkmark() const { return checkmark_; }

protected:
    void viewWillDisappear() override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void didReceiveNotificationOfReaderReady();

    CheckmarkView* checkmark_ = nullptr;
    ConfettiView* confetti_ = nullptr;
    Subscription readerReady_;
    bool isReady_ = false;
};

} // namespace QM::Screens
