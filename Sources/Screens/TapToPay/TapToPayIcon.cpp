/*
 * Draws a phone outline with three contactless arcs into a transparent pixmap at twice the
 * requested size, tagged with a device pixel ratio of 2 so it paints at the requested logical
 * size.
 */
#include "Screens/TapToPay/TapToPayIcon.h"

#include <QPainter>
#include <QPainterPath>

namespace QM::Screens {

QPixmap tapToPayIcon(const QSize& size, const QColor& color) {
    const qreal ratio = 2; // sharp on dense screens
    QPixmap pixmap(size * ratio);
    pixmap.setDevicePixelRatio(ratio);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    const qreal h = size.height();
    const qreal w = size.width();
    // The stroke scales with height but is never below 2: at 32 high h/16 gives 2, and at 64 it
    // gives 4.
    const qreal stroke = std::max<qreal>(2, h / 16);
    p.setPen(QPen(color, stroke, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    // The phone, upright on the left.
    const QRectF phone(w * 0.18, h * 0.06, h * 0.5, h * 0.88);
    p.drawRoundedRect(phone, h * 0.08, h * 0.08);
    p.drawLine(QPointF(phone.center().x() - h * 0.07, phone.top() + h * 0.1),
               QPointF(phone.center().x() + h * 0.07, phone.top() + h * 0.1));
    // The contactless waves to its right.
    const QPointF origin(phone.right() + h * 0.12, h / 2);
    for (int i = 1; i <= 3; ++i) {
        const qreal r = h * 0.13 * i;
        // Qt measures angles in sixteenths of a degree, so each arc runs from -50° to +50° and
        // opens to the right. The radii are 0.13h, 0.26h and 0.39h.
        p.drawArc(QRectF(origin.x() - r, origin.y() - r, 2 * r, 2 * r), -50 * 16, 100 * 16);
    }
    return pixmap;
}

} // namespace QM::Screens
