/*
 * Turns a phase into the button's label, icon, icon side and enabled state. `setPhase` stores the
 * phase and redraws through `refresh`, which also starts or stops the ButtonActivity animation.
 * The click handler checks the phase again before running the action.
 */
#include "Screens/Common/LoadableButton.h"

#include "Screens/Common/ButtonActivity.h"
#include "Screens/Namespace.h"
#include "UI/Symbols.h"

namespace QM::Screens {

LoadableButton::LoadableButton(std::function<void()> action, Titles titles, QWidget* parent)
    : QPushButton(parent), action_(std::move(action)), titles_(std::move(titles)), activity_(new ButtonActivity(this)) {
    setObjectName(QStringLiteral("loadableButton"));
    connect(this, &QPushButton::clicked, this, [this] {
        // The action runs only in the idle phase, and an empty action makes the click do nothing.
        if (phase_ == Phase::idle && action_) action_();
    });
    refresh();
}

void LoadableButton::setPhase(Phase phase) {
    // Setting the phase the button already has skips the relabelling.
    if (phase == phase_) return;
    phase_ = phase;
    refresh();
}

void LoadableButton::refresh() {
    using Symbol = UI::Symbols::Symbol;
    const int side = fontMetrics().height();
    // Drawn in the text colour of the look, so the mark matches its label.
    const QColor ink = palette().color(QPalette::ButtonText);
    // This runs before the switch because the loading case sets only the text. That keeps the mark
    // ButtonActivity has just drawn as the icon, while every other case stops the timer and sets
    // its own icon.
    activity_->setRunning(phase_ == Phase::loading);
    switch (phase_) {
    case Phase::idle:
        setText(titles_.title);
        setIcon({});
        break;
    case Phase::loading: setText(titles_.loadingTitle); break;
    case Phase::failed:
        setText(titles_.failureTitle.value_or(titles_.title));
        setIcon(QIcon(UI::Symbols::pixmap(Symbol::xmark, side, ink, devicePixelRatioF())));
        break;
    case Phase::loaded:
        setText(titles_.successTitle);
        setIcon(QIcon(UI::Symbols::pixmap(Symbol::checkmark, side, ink, devicePixelRatioF())));
        break;
    }
    // Text then mark, as the label reads.
    setLayoutDirection(phase_ == Phase::failed || phase_ == Phase::loaded ? Qt::RightToLeft : Qt::LeftToRight);
    // Only the idle phase is enabled, so loading, failed and loaded all refuse taps until the
    // caller sets the phase back to idle.
    setEnabled(phase_ == Phase::idle);
}

} // namespace QM::Screens
