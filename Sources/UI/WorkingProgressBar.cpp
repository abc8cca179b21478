/*
 * Drives a determinate bar from fractions. Each fraction is clamped to 0..1 and scaled to the
 * integer range 0..resolution. The value then eases to that target over 250 ms while the bar is
 * shown, or is set at once while it is hidden.
 */
#include "UI/WorkingProgressBar.h"

#include <algorithm>

#include <QPropertyAnimation>

#include "UI/Namespace.h"
#include "UI/StyleSheet.h"

namespace QM::UI {

WorkingProgressBar::WorkingProgressBar(QWidget* parent) : QProgressBar(parent) {
    setObjectName(QStringLiteral("workingProgress"));
    setRange(0, resolution);
    setValue(0);
    StyleSheet::styleWorkingProgress(this);
    animation_ = new QPropertyAnimation(this, "value", this);
    animation_->setDuration(250);
    animation_->setEasingCurve(QEasingCurve::InOutQuad);
}

void WorkingProgressBar::setFraction(std::optional<double> fraction) {
    const double clamped = std::clamp(fraction.value_or(0.0), 0.0, 1.0);
    // Rounds to the nearest step: 0.4567 gives 456.7 + 0.5 = 457.2, which truncates to 457.
    const int target = int(clamped * resolution + 0.5);
    // Returns only when the bar already rests on the same target; a running animation is restarted
    // from the current value.
    if (target == target_ && animation_->state() != QAbstractAnimation::Running && value() == target) return;
    target_ = target;
    animation_->stop();
    if (!isVisible()) {
        setValue(target);
        return;
    }
    animation_->setStartValue(value());
    animation_->setEndValue(target);
    animation_->start();
}

} // namespace QM::UI
