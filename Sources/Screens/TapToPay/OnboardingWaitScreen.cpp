/*
 * Shows a waiting page chosen by kind, with a bar that fills by elapsed time rather than by any
 * reported progress, and reports to analytics how long the merchant waited. The clock comes from
 * the store's environment when there is a store, and from the system clock otherwise.
 * viewDidAppear stamps the start time and starts a frame timer and a one-shot first warning, which
 * in turn arms a repeating warning. viewDidDisappear and the destructor both stop the timers.
 * secondsShown measures from the stamp and feeds the bar, the warnings and the final view event.
 */
#include "Screens/TapToPay/OnboardingWaitScreen.h"

#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

#include "Screens/Namespace.h"
#include "Screens/TapToPay/Entrance.h"
#include "Screens/TapToPay/SupportHelp.h"
#include "Screens/TapToPay/TitleLabel.h"
#include "UI/ButtonStyle.h"
#include "UI/PlainLabel.h"
#include "UI/StyleSheet.h"

namespace QM::Screens {

namespace {
struct Texts {
    const char* title;
    const char* pleaseWait;
};

Texts texts(OnboardingWaitScreen::Kind kind) {
    switch (kind) {
    case OnboardingWaitScreen::Kind::paymentEnablement:
        return {"Your payments are being enabled",
                "We are setting up your account to take payments. This can take a few minutes; please wait."};
    case OnboardingWaitScreen::Kind::approvalForTapToPay:
        return {"Waiting for approval",
                "Your account is waiting for approval to take Tap to Pay payments. Please wait."};
    case OnboardingWaitScreen::Kind::tapToPaySetup:
        return {"Setting up Tap to Pay", "The card reader of this iPhone is being prepared. Please wait."};
    }
    // Reached only if kind holds a value outside the enum; both texts are then empty.
    return {"", ""};
}

constexpr std::chrono::milliseconds frameInterval{50};
} // namespace

OnboardingWaitScreen::OnboardingWaitScreen(Kind kind, std::shared_ptr<OnboardingViewStore::Store> store,
                                           const Style& style, QWidget* parent)
    : UI::ViewController(parent), kind_(kind), store_(std::move(store)),
      clock_(store_ ? store_->environment().clock : SystemClock::shared()) {
    setObjectName(QStringLiteral("onboardingWaitScreen"));
    const Texts chosen = texts(kind);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 48, 24, 24);
    layout->setSpacing(16);

    titleLabel_ = makeTitleLabel(QString::fromUtf8(chosen.title), this);
    layout->addWidget(titleLabel_);

    pleaseWaitLabel_ = new UI::PlainLabel(QString::fromUtf8(chosen.pleaseWait), this);
    pleaseWaitLabel_->setObjectName(QStringLiteral("pleaseWaitLabel"));
    pleaseWaitLabel_->setWordWrap(true);
    layout->addWidget(pleaseWaitLabel_);

    progressView_ = new QProgressBar(this);
    progressView_->setObjectName(QStringLiteral("progressView"));
    // The bar counts in thousandths, which is why progress() divides its value by 1000.0 to give a
    // share from 0 to 1.
    progressView_->setRange(0, 1000);
    progressView_->setValue(0);
    progressView_->setTextVisible(false);
    UI::StyleSheet::styleWorkingProgress(progressView_);
    layout->addWidget(progressView_);

    content_ = new QVBoxLayout;
    layout->addLayout(content_, 1);

    auto* help = new QPushButton(QStringLiteral("Help"), this);
    help->setObjectName(QStringLiteral("helpButton"));
    UI::ButtonStyle::tertiary().apply(help);
    // store_ is read at click time; presentSupportHome does nothing when it is null, so the button
    // is inert without a store.
    connect(help, &QPushButton::clicked, this, [this] { presentSupportHome(this, store_); });
    layout->addWidget(help);
    // The bar in the style's progress colours (the primary colour when it has none).
    UI::StyleSheet::apply(this, style);
}

// The timers' callbacks capture this, so they are stopped here as well as on disappearance.
OnboardingWaitScreen::~OnboardingWaitScreen() { stopTimers(); }

void OnboardingWaitScreen::stopTimers() {
    // Each timer that exists is invalidated and then released; with no timers running, the method
    // does nothing.
    if (timerLink_) timerLink_->invalidate();
    if (timer_) timer_->invalidate();
    if (repeatingTimer_) repeatingTimer_->invalidate();
    timerLink_.reset();
    timer_.reset();
    repeatingTimer_.reset();
}

TrackedScreen OnboardingWaitScreen::trackedScreen() const {
    switch (kind_) {
    case Kind::paymentEnablement: return TrackedScreen::of(TrackedScreen::Kind::waitForPaymentEnablement);
    case Kind::approvalForTapToPay: return TrackedScreen::of(TrackedScreen::Kind::waitForApprovalForTapToPay);
    case Kind::tapToPaySetup: return TrackedScreen::of(TrackedScreen::Kind::waitForTTPSetup);
    }
    // Reached only for a kind outside the enum; a default TrackedScreen is returned.
    return {};
}

double OnboardingWaitScreen::progress() const { return progressView_->value() / 1000.0; }

void OnboardingWaitScreen::viewWillAppear() {
    hideForEntrance(titleLabel_);
    hideForEntrance(pleaseWaitLabel_);
}

void OnboardingWaitScreen::viewDidAppear() {
    animateEntrance(titleLabel_, QPoint(-40, 0), 0);
    animateEntrance(pleaseWaitLabel_, QPoint(), 200);
    viewDidAppearDate_ = clock_->now();
    // Reset on every appearance, so a second appearance starts the bar over, measured from the new
    // stamp.
    progressView_->setValue(0);
    // Repeats every 50 ms, about 20 updates a second, each recomputing the bar from the clock.
    timerLink_ = clock_->makeTimer(frameInterval, true, [this] { updateProgressView(); });
    // The first warning after 30 s, then one every 15 s while the screen stays.
    timer_ = clock_->makeTimer(firstWarning, false, [this] {
        logScreenTimerWarning();
        // Made only inside the one-shot's callback. If the screen disappears before 30 s,
        // stopTimers drops timer_ and no repeating timer is ever made.
        repeatingTimer_ = clock_->makeTimer(warningInterval, true, [this] { logScreenTimerWarning(); });
    });
}

void OnboardingWaitScreen::viewDidDisappear() {
    stopTimers();
    // Timers stop first; the start stamp stays set, so the reported time runs from the latest
    // appearance to now.
    tracker().track(AnalyticsEvents::ViewedScreen{trackedScreen(), secondsShown()});
}

double OnboardingWaitScreen::secondsShown() const {
    // Before any appearance there is no stamp, and the result is 0. msecsTo gives milliseconds: 12
    // 500 ms becomes 12.5 s.
    return viewDidAppearDate_ ? double(viewDidAppearDate_->msecsTo(clock_->now())) / 1000.0 : 0.0;
}

void OnboardingWaitScreen::updateProgressView() {
    // Example: 12 s shown over the 30 s run gives 0.4, so the value is 400. From 30 s on, min caps
    // the share at 1.0 and the bar holds at 1000, full.
    const double share = secondsShown() / double(progressDuration.count());
    progressView_->setValue(int(std::min(1.0, share) * 1000));
}

void OnboardingWaitScreen::logScreenTimerWarning() {
    tracker().track(AnalyticsEvents::ScreenTimerWarning{trackedScreen(), secondsShown()});
}

} // namespace QM::Screens
