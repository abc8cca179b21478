#include "Screens/TapToPay/Entrance.h"

#include <QGraphicsOpacityEffect>
#include <QParallelAnimationGroup>
#include <QPauseAnimation>
#include <QPropertyAnimation>
#include <QSequentialAnimationGroup>
#include <QWidget>

#include "Screens/Namespace.h"

namespace QM::Screens {

namespace {
QGraphicsOpacityEffect* opacityOf(QWidget* widget) {
    auto* effect = qobject_cast<QGraphicsOpacityEffect*>(widget->graphicsEffect());
    if (!effect) {
        effect = new QGraphicsOpacityEffect(widget);
        widget->setGraphicsEffect(effect);
    }
    return effect;
}

QAbstractAnimation* startAfter(QWidget* widget, int delayMs, QAbstractAnimation* animation) {
    auto* sequence = new QSequentialAnimationGroup(widget);
    if (delayMs > 0) sequence->addPause(delayMs);
    sequence->addAnimation(animation);
    sequence->start(QAbstractAnimation::DeleteWhenStopped);
    return sequence;
}
} // namespace

void hideForEntrance(QWidget* widget) { opacityOf(widget)->setOpacity(0); }

QAbstractAnimation* animateEntrance(QWidget* widget, QPoint offset, int delayMs, int durationMs) {
    // One still running would leave the widget off its place (a title sliding in, given a new
    // text): it ends first, so the new one starts from where the widget belongs.
    for (auto* running : widget->findChildren<QSequentialAnimationGroup*>(QString(), Qt::FindDirectChildrenOnly)) {
        running->setCurrentTime(running->totalDuration());
        running->stop();
    }
    auto* effect = opacityOf(widget);
    effect->setOpacity(0);
    auto* group = new QParallelAnimationGroup;
    auto* fade = new QPropertyAnimation(effect, "opacity");
    fade->setStartValue(0.0);
    fade->setEndValue(1.0);
    fade->setDuration(durationMs);
    fade->setEasingCurve(QEasingCurve::OutCubic);
    group->addAnimation(fade);
    if (!offset.isNull()) {
        const QPoint place = widget->pos();
        auto* move = new QPropertyAnimation(widget, "pos");
        move->setStartValue(place + offset);
        move->setEndValue(place);
        move->setDuration(durationMs);
        move->setEasingCurve(QEasingCurve::OutCubic);
        group->addAnimation(move);
        widget->move(place + offset);
    }
    return startAfter(widget, delayMs, group);
}

QAbstractAnimation* animateFadeOut(QWidget* widget, int delayMs, int durationMs) {
    auto* fade = new QPropertyAnimation(opacityOf(widget), "opacity");
    fade->setStartValue(1.0);
    fade->setEndValue(0.0);
    fade->setDuration(durationMs);
    fade->setEasingCurve(QEasingCurve::OutCubic);
    return startAfter(widget, delayMs, fade);
}

} // namespace QM::Screens
