/*
 * Builds on the onboarding wait screen by adding a hidden checkmark and a confetti layer behind
 * the content. It then waits for the "firstTimeReaderReady" notification. When that arrives, the
 * title changes and animates in, the progress and wait texts fade, the checkmark enters and
 * strokes, and confetti starts. The observer is cancelled when the screen is about to disappear.
 */
#include "Screens/TapToPay/TapToPayReadyScreen.h"

#include <QGraphicsOpacityEffect>
#include <QLabel>
#include <QProgressBar>
#include <QVBoxLayout>

#include "Core/NotificationCenter.h"
#include "Screens/Namespace.h"
#include "Screens/TapToPay/CheckmarkView.h"
#include "Screens/TapToPay/ConfettiView.h"
#include "Screens/TapToPay/Entrance.h"

namespace QM::Screens {

const QString& TapToPayReadyScreen::readyTitle() {
    static const QString title = QStringLiteral("Tap to Pay for iPhone\nis ready.");
    return title;
}

TapToPayReadyScreen::TapToPayReadyScreen(std::shared_ptr<OnboardingViewStore::Store> store, const Style& style,
                                         QWidget* parent)
    : OnboardingWaitScreen(Kind::tapToPaySetup, std::move(store), style, parent) {
    setObjectName(QStringLiteral("tapToPayReadyScreen"));
    checkmark_ = new CheckmarkView(this);
    // Hidden until the ready animation brings it in.
    hideForEntrance(checkmark_);
    contentLayout()->addSpacing(24);
    contentLayout()->addWidget(checkmark_, 0, Qt::AlignHCenter);
    contentLayout()->addStretch();

    confetti_ = new ConfettiView(this);
    confetti_->setParticleColor(style.colors.confettiColor.value_or(style.colors.primaryColor));
    // Covers the whole screen, and resizeEvent keeps it covering it.
    confetti_->setGeometry(rect());
    // Behind the texts: the pieces fall between the title's letters, never over them.
    confetti_->lower();

    // The action logger announces the reader's first readiness by the action's name.
    readerReady_ = NotificationCenter::defaultCenter().addObserver(
        QStringLiteral("firstTimeReaderReady"), [this](const Notification&) { didReceiveNotificationOfReaderReady(); });
}

// Cancelled here, so a reader-ready notification that comes after the screen leaves changes
// nothing on it.
void TapToPayReadyScreen::viewWillDisappear() { readerReady_.cancel(); }

void TapToPayReadyScreen::resizeEvent(QResizeEvent* event) {
    OnboardingWaitScreen::resizeEvent(event);
    confetti_->setGeometry(rect());
}

void TapToPayReadyScreen::didReceiveNotificationOfReaderReady() {
    isReady_ = true;
    titleLabel()->setText(readyTitle());
    animateEntrance(titleLabel(), QPoint(0, 24), 0); // the new title pushes in from below
    // The progress view may be missing, so it is checked; the wait label is always faded.
    if (progressView()) animateFadeOut(progressView(), 200);
    animateFadeOut(pleaseWaitLabel(), 400);
    animateEntrance(checkmark_, QPoint(), 0, 1);
    checkmark_->startStroke(600);
    // Starting the birth rate is what makes confetti fall; until then the view emits nothing.
    confetti_->setBirthRate(64);
}

} // namespace QM::Screens
