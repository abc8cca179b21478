/*
 * Draws the kit's symbols as pixmaps, with no image files. canvas makes a transparent pixmap with
 * its device pixel ratio set, so a drawing function works in device-independent units while the
 * pixels stay sharp. pixmap chooses one drawing per Symbol, with every coordinate and pen width a
 * fraction of the side s, so a symbol scales with the size asked for. Cut-out symbols draw a
 * filled body and then switch the painter to DestinationOut, so shapes drawn next erase pixels and
 * leave transparent holes.
 */
#include "UI/Symbols.h"

#include <QPainter>
#include <QPainterPath>

#include "UI/Namespace.h"

namespace QM::UI {

namespace {
// Apex at the top centre, base at 0.9 s; at s = 20 the corners are (10, 1.6), (19, 18) and (1,
// 18).
QPainterPath triangle(qreal s) {
    QPainterPath path;
    path.moveTo(s / 2, s * 0.08);
    path.lineTo(s * 0.95, s * 0.9);
    path.lineTo(s * 0.05, s * 0.9);
    path.closeSubpath();
    return path;
}

// A round-capped stroke from top to bottom, then a dot centred 0.12 s below it; at s = 20 with
// 0.36 and 0.62 the stroke runs from y 7.2 to 12.4 and the dot sits at 14.8.
void exclamation(QPainter& p, qreal s, qreal top, qreal bottom, const QColor& color) {
    p.setPen(QPen(color, s * 0.08, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(s / 2, top), QPointF(s / 2, bottom));
    p.setPen(Qt::NoPen);
    p.setBrush(color);
    p.drawEllipse(QPointF(s / 2, bottom + s * 0.12), s * 0.045, s * 0.045);
}

// Arcs share a centre at (0.3 s, 0.5 s) with radii 0.1 s to 0.4 s; drawArc takes sixteenths of a
// degree, so -50 to +50 degrees opens each arc to the right, symmetric about the centre line.
void contactless(QPainter& p, qreal s, const QColor& color) {
    // Four widening arcs, as a card's contactless mark.
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(color, s * 0.055, Qt::SolidLine, Qt::RoundCap));
    for (int i = 0; i < 4; ++i) {
        const qreal r = s * (0.1 + 0.1 * i);
        const QRectF box(s * 0.3 - r, s / 2 - r, 2 * r, 2 * r);
        p.drawArc(box, -50 * 16, 100 * 16);
    }
}

// A filled rounded body; what is drawn next cuts holes in it.
void filledBody(QPainter& p, const QRectF& body, qreal radius, const QColor& color) {
    p.setPen(Qt::NoPen);
    p.setBrush(color);
    p.drawRoundedRect(body, radius, radius);
    p.setCompositionMode(QPainter::CompositionMode_DestinationOut);
    p.setBrush(Qt::black);
}
} // namespace

QPixmap Symbols::canvas(QSize size, qreal devicePixelRatio, const std::function<void(QPainter&)>& draw) {
    // A 24-pixel symbol at ratio 2.0 gets 48 × 48 device pixels, and after setDevicePixelRatio is
    // still drawn in 24-unit coordinates.
    QPixmap pixmap(size * devicePixelRatio);
    pixmap.setDevicePixelRatio(devicePixelRatio);
    // A new QPixmap's pixels are undefined, so the canvas is cleared before anything is drawn.
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    draw(painter);
    return pixmap;
}

QPixmap Symbols::pixmap(Symbol symbol, int size, const QColor& color, qreal devicePixelRatio) {
    return canvas(QSize(size, size), devicePixelRatio, [&](QPainter& p) {
        // s is floating point, so fractions such as s * 0.08 are not truncated to whole pixels.
        const qreal s = size;
        switch (symbol) {
        case Symbol::exclamationTriangle:
            p.setPen(QPen(color, s * 0.06, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
            p.setBrush(Qt::NoBrush);
            p.drawPath(triangle(s));
            exclamation(p, s, s * 0.36, s * 0.62, color);
            break;
        case Symbol::exclamationTriangleFill:
            p.setPen(QPen(color, s * 0.06, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
            p.setBrush(color);
            p.drawPath(triangle(s));
            // The exclamation is painted white over the filled triangle rather than cut out of it.
            exclamation(p, s, s * 0.36, s * 0.62, Qt::white);
            break;
        case Symbol::checkmark: {
            p.setPen(QPen(color, s * 0.12, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
            QPainterPath path;
            path.moveTo(s * 0.15, s * 0.55);
            path.lineTo(s * 0.4, s * 0.8);
            path.lineTo(s * 0.85, s * 0.22);
            p.drawPath(path);
            break;
        }
        case Symbol::xmark:
            p.setPen(QPen(color, s * 0.12, Qt::SolidLine, Qt::RoundCap));
            p.drawLine(QPointF(s * 0.2, s * 0.2), QPointF(s * 0.8, s * 0.8));
            p.drawLine(QPointF(s * 0.8, s * 0.2), QPointF(s * 0.2, s * 0.8));
            break;
        case Symbol::infoCircle:
            p.setPen(QPen(color, s * 0.08));
            p.setBrush(Qt::NoBrush);
            p.drawEllipse(QRectF(s * 0.08, s * 0.08, s * 0.84, s * 0.84));
            p.setPen(QPen(color, s * 0.1, Qt::SolidLine, Qt::RoundCap));
            p.drawLine(QPointF(s / 2, s * 0.45), QPointF(s / 2, s * 0.72));
            p.setPen(Qt::NoPen);
            p.setBrush(color);
            p.drawEllipse(QPointF(s / 2, s * 0.3), s * 0.06, s * 0.06);
            break;
        case Symbol::contactlessCircleFill:
            p.setPen(Qt::NoPen);
            p.setBrush(color);
            p.drawEllipse(QRectF(0, 0, s, s));
            // From here on the black arcs erase the disc, so the mark shows whatever lies behind
            // the pixmap.
            p.setCompositionMode(QPainter::CompositionMode_DestinationOut);
            contactless(p, s, Qt::black);
            break;
        case Symbol::wifiSlash:
            p.setBrush(Qt::NoBrush);
            p.setPen(QPen(color, s * 0.09, Qt::SolidLine, Qt::RoundCap));
            for (int i = 0; i < 3; ++i) {
                const qreal r = s * (0.15 + 0.17 * i);
                // Three arcs centred low at (0.5 s, 0.85 s) with radii 0.15, 0.32 and 0.49 s, each
                // from 45 to 135 degrees, fanning upwards; the slash is then drawn across them.
                p.drawArc(QRectF(s / 2 - r, s * 0.85 - r, 2 * r, 2 * r), 45 * 16, 90 * 16);
            }
            p.drawLine(QPointF(s * 0.1, s * 0.1), QPointF(s * 0.9, s * 0.9));
            break;
        case Symbol::phoneSlash:
            p.setBrush(Qt::NoBrush);
            p.setPen(QPen(color, s * 0.08, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
            p.drawRoundedRect(QRectF(s * 0.28, s * 0.06, s * 0.44, s * 0.88), s * 0.08, s * 0.08);
            p.drawLine(QPointF(s * 0.1, s * 0.1), QPointF(s * 0.9, s * 0.9));
            break;
        case Symbol::creditcardFill: {
            // The stripe and the small rounded rectangle are holes, because filledBody left the
            // painter erasing.
            filledBody(p, QRectF(s * 0.04, s * 0.18, s * 0.92, s * 0.64), s * 0.1, color);
            p.drawRect(QRectF(s * 0.04, s * 0.3, s * 0.92, s * 0.12));
            p.drawRoundedRect(QRectF(s * 0.14, s * 0.6, s * 0.26, s * 0.08), s * 0.03, s * 0.03);
            break;
        }
        case Symbol::keyboardFill: {
            filledBody(p, QRectF(s * 0.02, s * 0.2, s * 0.96, s * 0.6), s * 0.1, color);
            const qreal key = s * 0.1;
            for (int row = 0; row < 2; ++row)
                for (int column = 0; column < 6; ++column)
                    p.drawRect(QRectF(s * 0.12 + column * s * 0.135, s * 0.3 + row * s * 0.14, key, key));
            p.drawRect(QRectF(s * 0.25, s * 0.6, s * 0.5, key));
            break;
        }
        case Symbol::chevronLeft:
        case Symbol::chevronRight: {
            p.setPen(QPen(color, s * 0.1, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
            // The same three points are mirrored: the tip sits at 0.3 s or 0.7 s and both ends on
            // the opposite side.
            const qreal tip = symbol == Symbol::chevronLeft ? s * 0.3 : s * 0.7;
            const qreal ends = symbol == Symbol::chevronLeft ? s * 0.65 : s * 0.35;
            QPainterPath path;
            path.moveTo(ends, s * 0.12);
            path.lineTo(tip, s * 0.5);
            path.lineTo(ends, s * 0.88);
            p.drawPath(path);
            break;
        }
        case Symbol::share: {
            p.setPen(QPen(color, s * 0.07, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
            QPainterPath box;
            box.moveTo(s * 0.36, s * 0.38);
            box.lineTo(s * 0.2, s * 0.38);
            box.lineTo(s * 0.2, s * 0.94);
            box.lineTo(s * 0.8, s * 0.94);
            box.lineTo(s * 0.8, s * 0.38);
            box.lineTo(s * 0.64, s * 0.38);
            p.drawPath(box);
            p.drawLine(QPointF(s / 2, s * 0.06), QPointF(s / 2, s * 0.62));
            QPainterPath head;
            head.moveTo(s * 0.32, s * 0.22);
            head.lineTo(s / 2, s * 0.06);
            head.lineTo(s * 0.68, s * 0.22);
            p.drawPath(head);
            break;
        }
        case Symbol::arrowClockwise: {
            p.setPen(QPen(color, s * 0.08, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
            p.setBrush(Qt::NoBrush);
            const QRectF ring(s * 0.14, s * 0.16, s * 0.72, s * 0.72);
            // A negative span runs clockwise: starting at 100 degrees and sweeping 300 degrees
            // leaves a 60-degree gap near the top, where the filled head then points right.
            p.drawArc(ring, 100 * 16, -300 * 16);
            p.setPen(Qt::NoPen);
            p.setBrush(color);
            QPainterPath head;
            head.moveTo(s * 0.44, s * 0.02);
            head.lineTo(s * 0.66, s * 0.17);
            head.lineTo(s * 0.44, s * 0.32);
            head.closeSubpath();
            p.drawPath(head);
            break;
        }
        case Symbol::tapToPayIcon:
            p.setPen(Qt::NoPen);
            p.setBrush(color);
            // Unlike contactlessCircleFill, the mark is painted white on the rounded square, not
            // cut out of it.
            p.drawRoundedRect(QRectF(0, 0, s, s), s * 0.22, s * 0.22);
            contactless(p, s, Qt::white);
            break;
        }
    });
}

} // namespace QM::UI
