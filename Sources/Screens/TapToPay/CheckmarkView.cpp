#include "Screens/TapToPay/CheckmarkView.h"

#include <QPainter>
#include <QPainterPath>
#include <QSequentialAnimationGroup>
#include <QVariantAnimation>

#include "Screens/Namespace.h"

namespace QM::Screens {

CheckmarkView::CheckmarkView(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("checkmarkView"));
    setFixedSize(53, 53);
}

void CheckmarkView::startStroke(int delayMs) {
    auto* stroke = new QVariantAnimation;
    stroke->setStartValue(0.0);
    stroke->setEndValue(1.0);
    stroke->setDuration(250);
    stroke->setEasingCurve(QEasingCurve::InCubic);
    connect(stroke, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        strokeEnd_ = value.toDouble();
        update();
    });
    auto* sequence = new QSequentialAnimationGroup(this);
    sequence->addPause(delayMs);
    sequence->addAnimation(stroke);
    sequence->start(QAbstractAnimation::DeleteWhenStopped);
}

void CheckmarkView::paintEvent(QPaintEvent*) {
    if (strokeEnd_ <= 0) return;
    QPainterPath path;
    path.moveTo(0.4, 16.38);
    path.lineTo(11.15, 30.27);
    path.lineTo(30.09, 0.27);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.translate(8, 10); // room for the round caps
    // Always the system blue, whatever the host's style says.
    p.setPen(QPen(QColor(0x00, 0x7a, 0xff), 5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    const double length = path.length() * strokeEnd_;
    QPainterPath drawn;
    drawn.moveTo(path.pointAtPercent(0));
    const int steps = 60;
    for (int i = 1; i <= steps; ++i) {
        const double at = path.percentAtLength(length * i / steps);
        drawn.lineTo(path.pointAtPercent(at));
    }
    p.drawPath(drawn);
}

} // namespace QM::Screens
