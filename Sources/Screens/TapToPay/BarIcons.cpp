#include "Screens/TapToPay/BarIcons.h"

#include <cmath>

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

#include "Screens/Namespace.h"

namespace QM::Screens {

namespace {
constexpr int side = 48; // drawn large, shown at bar size

void drawCircleWithCutout(QPainter& p, const QColor& color, const std::function<void(QPainter&)>& cutout) {
    p.setPen(Qt::NoPen);
    p.setBrush(color);
    p.drawEllipse(QRectF(2, 2, side - 4, side - 4));
    p.setCompositionMode(QPainter::CompositionMode_Clear);
    cutout(p);
}
} // namespace

QIcon barIcon(BarSymbol symbol, const QColor& color) {
    QPixmap pixmap(side, side);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    QPen cut(Qt::black, 4.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    switch (symbol) {
    case BarSymbol::support:
        drawCircleWithCutout(p, color, [&](QPainter& q) {
            q.setPen(cut);
            q.setBrush(Qt::NoBrush);
            QPainterPath hook;
            hook.moveTo(17, 18);
            hook.cubicTo(17, 10, 31, 10, 31, 18);
            hook.cubicTo(31, 24, 24, 23, 24, 29);
            q.drawPath(hook);
            q.setPen(Qt::NoPen);
            q.setBrush(Qt::black);
            q.drawEllipse(QPointF(24, 36), 2.8, 2.8);
        });
        break;
    case BarSymbol::transactions:
        drawCircleWithCutout(p, color, [&](QPainter& q) {
            q.setPen(cut);
            for (int row = 0; row < 3; ++row) {
                const double y = 16 + row * 8;
                q.drawPoint(QPointF(15, y));
                q.drawLine(QPointF(21, y), QPointF(34, y));
            }
        });
        break;
    case BarSymbol::settings: {
        p.setPen(Qt::NoPen);
        p.setBrush(color);
        QPainterPath gear;
        const QPointF c(side / 2.0, side / 2.0);
        for (int i = 0; i < 16; ++i) {
            const double angle = i * M_PI / 8;
            const double r = i % 2 == 0 ? 22 : 17;
            const QPointF point(c.x() + r * std::cos(angle), c.y() + r * std::sin(angle));
            if (i == 0) gear.moveTo(point);
            else gear.lineTo(point);
        }
        gear.closeSubpath();
        gear.addEllipse(c, 7, 7);
        gear.setFillRule(Qt::OddEvenFill);
        p.drawPath(gear);
        break;
    }
    case BarSymbol::closeSheet:
        drawCircleWithCutout(p, color, [&](QPainter& q) {
            q.setPen(cut);
            q.drawLine(QPointF(17, 17), QPointF(31, 31));
            q.drawLine(QPointF(31, 17), QPointF(17, 31));
        });
        break;
    case BarSymbol::back:
        p.setPen(QPen(color, 4.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.drawLine(QPointF(10, 24), QPointF(38, 24));
        p.drawLine(QPointF(10, 24), QPointF(22, 12));
        p.drawLine(QPointF(10, 24), QPointF(22, 36));
        break;
    }
    return QIcon(pixmap);
}

} // namespace QM::Screens
