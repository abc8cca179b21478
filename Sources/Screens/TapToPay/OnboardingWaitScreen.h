#pragma once

#include <memory>
#include <optional>

#include <QDateTime>

#include <Quillmark/Style.h>

#include "Architecture/Analytics/TrackedScreen.h"
#include "Core/Clock.h"
#include "Screens/Namespace.h"
#include "Screens/TapToPay/OnboardingViewStore.h"
#include "UI/ViewController.h"

class QLabel;
class QProgressBar;
class QPushButton;
class QVBoxLayout;

namespace QM::Screens {

// While the merchant's account waits for a step on the backend (the domain polls and moves
// on): a title that slides in, a please-wait text, a bar that fills over 30 s, a help button,
// and analytics of how long the merchant waited, with a warning when it gets long. It sends no
// action of the flow.
class OnboardingWaitScreen : public UI::ViewController {
    Q_OBJECT
public:
    enum class Kind { paymentEnablement, approvalForTapToPay, tapToPaySetup };

    OnboardingWaitScreen(Kind kind, std::shared_ptr<OnboardingViewStore::Store> store, const Style& style,
                         QWidget* parent = nullptr);
    ~OnboardingWaitScreen() override;

    Kind kind() const { return kind_; }
    TrackedScreen trackedScreen() const;
    // The bar's share of its 30 s run, from 0 to 1.
    double progress() const;

    static constexpr std::chrono::seconds progressDuration{30};
    static constexpr std::chrono::seconds firstWarning{30};
    static constexpr std::chrono::seconds warningInterval{15};

protected:
    void viewWillAppear() override;
    void viewDidAppear() override;
    void viewDidDisappear() override;

    QLabel* titleLabel() const { return titleLabel_; }
    QLabel* pleaseWaitLabel() const { return pleaseWaitLabel_; }
    QProgressBar* progressView() const { return progressView_; }
    // Where a subclass puts what it adds above the help button.
    QVBoxLayout* contentLayout() const { return content_; }

private:
    void stopTimers();
    void updateProgressView();
    void logScreenTimerWarning();
    double secondsShown() const;
    Tracker tracker() const { return store_ ? store_->environment().tracker : Tracker(); }

    Kind kind_;
    std::shared_ptr<OnboardingViewStore::Store> store_;
    std::shared_ptr<Clock> clock_;
    QLabel* titleLabel_ = nullptr;
    QLabel* pleaseWaitLabel_ = nullptr;
    QProgressBar* progressView_ = nullptr;
    QVBoxLayout* content_ = nullptr;
    std::optional<QDateTime> viewDidAppearDate_;
    std::shared_ptr<Timer> timerLink_;
    std::shared_ptr<Timer> timer_;
    std::shared_ptr<Timer> repeatingTimer_;
};

} // namespace QM::Screens
