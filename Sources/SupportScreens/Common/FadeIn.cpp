/*
 * Fades a widget in. apply makes a FadeIn owned by the widget, which sets a zero-opacity effect on
 * it and filters its events. A Show event calls start, which waits the delay and then animates the
 * effect's opacity up to 1. Once the effect has reached full opacity, later shows leave it there.
 */
#include "SupportScreens/Common/FadeIn.h"

#include <QEvent>
#include <QGraphicsOpacityEffect>
#include <QPointer>
#include <QPropertyAnimation>
#include <QTimer>
#include <QWidget>

#include "SupportScreens/Namespace.h"

namespace QM::SupportScreens {

FadeIn* FadeIn::apply(QWidget* widget, int delayMs, int durationMs) { return new FadeIn(widget, delayMs, durationMs); }

FadeIn::FadeIn(QWidget* widget, int delayMs, int durationMs)
    : QObject(widget), widget_(widget), delayMs_(delayMs), durationMs_(durationMs) {
    auto* effect = new QGraphicsOpacityEffect(widget);
    effect->setOpacity(0.0);
    widget->setGraphicsEffect(effect);
    widget->installEventFilter(this);
}

qreal FadeIn::opacity() const {
    auto* effect = qobject_cast<QGraphicsOpacityEffect*>(widget_->graphicsEffect());
    // A widget whose opacity effect was removed or replaced counts as fully opaque.
    return effect ? effect->opacity() : 1.0;
}

bool FadeIn::eventFilter(QObject* watched, QEvent* event) {
    if (watched == widget_ && event->type() == QEvent::Show) start();
    return QObject::eventFilter(watched, event);
}

void FadeIn::start() {
    auto* effect = qobject_cast<QGraphicsOpacityEffect*>(widget_->graphicsEffect());
    if (!effect || effect->opacity() >= 1.0) return; // stays at full opacity while shown
    // The guard lets the delayed callback do nothing if the effect was deleted during the delay;
    // the timer itself is bound to this FadeIn.
    QPointer<QGraphicsOpacityEffect> guarded = effect;
    const int duration = durationMs_;
    QTimer::singleShot(delayMs_, this, [guarded, duration] {
        if (!guarded) return;
        // The animation is parented to the effect and deletes itself when it stops.
        auto* animation = new QPropertyAnimation(guarded.data(), "opacity", guarded.data());
        animation->setDuration(duration);
        animation->setStartValue(guarded->opacity());
        animation->setEndValue(1.0);
        animation->setEasingCurve(QEasingCurve::InQuad);
        animation->start(QAbstractAnimation::DeleteWhenStopped);
    });
}

} // namespace QM::SupportScreens
