#pragma once

#include <QPoint>

#include "Screens/Namespace.h"

class QWidget;
class QAbstractAnimation;

namespace QM::Screens {

// Brings a widget in: it fades from transparent while it moves from `offset` away to its place,
// starting `delayMs` from now, over `durationMs`, easing out. Returns the running animation.
QAbstractAnimation* animateEntrance(QWidget* widget, QPoint offset, int delayMs, int durationMs = 400);

// Fades a widget out, starting `delayMs` from now; it stays transparent.
QAbstractAnimation* animateFadeOut(QWidget* widget, int delayMs, int durationMs = 400);

// Makes a widget transparent until an entrance shows it.
void hideForEntrance(QWidget* widget);

} // namespace QM::Screens
