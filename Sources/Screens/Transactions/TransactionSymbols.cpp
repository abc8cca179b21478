/*
 * Paints the payment screens' small symbols and the banknote picture with QPainter, onto canvases
 * from UI::Symbols::canvas. `pixmap` picks a shape by exact name, and `money` draws the single
 * banknote image. Every length is a fraction of the requested side or width, so the shapes scale
 * with size. The helpers in the anonymous namespace draw the card, waves and check that the named
 * symbols share. The device pixel ratio is passed through to the canvas helper.
 */
#include "Screens/Transactions/TransactionSymbols.h"

#include "Screens/Namespace.h"
#include "UI/Symbols.h"

#include <QPainter>
#include <QPainterPath>

namespace QM::Screens {

namespace {

// Draws a card outline whose corner radius is 15% of its height, with a stripe 32% of the way
// down. The caller picks the stroke, so cards inside circles get a thinner line. Example: a box 56
// high gets a corner radius of 8.4 and its stripe at top + 17.92.
void drawCard(QPainter& p, const QRectF& box, const QColor& color, qreal stroke) {
    p.setPen(QPen(color, stroke, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(box, box.height() * 0.15, box.height() * 0.15);
    const qreal stripe = box.top() + box.height() * 0.32;
    p.drawLine(QPointF(box.left(), stripe), QPointF(box.right(), stripe));
}

// Draws three concentric arcs centred left of middle, at x = 0.34·s, with radii of 0.1, 0.19 and
// 0.28 of s. Qt measures arc angles in sixteenths of a degree, so a start of -50·16 and a span of
// 100·16 sweep from -50° to +50°, facing right.
void drawWaves(QPainter& p, qreal s, const QColor& color) {
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(color, s * 0.06, Qt::SolidLine, Qt::RoundCap));
    for (int i = 0; i < 3; ++i) {
        const qreal r = s * (0.1 + 0.09 * i);
        p.drawArc(QRectF(s * 0.34 - r, s / 2 - r, 2 * r, 2 * r), -50 * 16, 100 * 16);
    }
}

// Draws a checkmark through three points given as fractions of s. The points are scaled by `scale`
// and offset by (x, y), and the stroke width scales too. The only caller here passes an offset of
// 0 and a scale of 1.
void drawCheck(QPainter& p, qreal s, qreal x, qreal y, qreal scale, const QColor& color) {
    p.setPen(QPen(color, s * 0.08 * scale, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::NoBrush);
    QPainterPath path;
    path.moveTo(x + s * 0.25 * scale, y + s * 0.52 * scale);
    path.lineTo(x + s * 0.43 * scale, y + s * 0.7 * scale);
    path.lineTo(x + s * 0.76 * scale, y + s * 0.32 * scale);
    p.drawPath(path);
}

} // namespace

// Matches the name against each branch in turn. An unmatched name draws nothing, so the caller
// gets the canvas exactly as the helper prepared it.
QPixmap TransactionSymbols::pixmap(const QString& name, int size, const QColor& color, qreal devicePixelRatio) {
    return UI::Symbols::canvas(QSize(size, size), devicePixelRatio, [&](QPainter& p) {
        const qreal s = size;
        // The stroke is 7% of the side. The ring is inset by one stroke so the circle's line stays
        // inside the square. Example: size 20 gives a stroke of 1.4 and a ring spanning 1.4 to
        // 18.6.
        const qreal stroke = s * 0.07;
        const QRectF ring(stroke, stroke, s - 2 * stroke, s - 2 * stroke);
        if (name == QLatin1String("creditcard")) {
            drawCard(p, QRectF(s * 0.08, s * 0.22, s * 0.84, s * 0.56), color, stroke);
        } else if (name == QLatin1String("creditcard.circle")) {
            p.setPen(QPen(color, stroke * 0.8));
            p.drawEllipse(ring);
            drawCard(p, QRectF(s * 0.27, s * 0.35, s * 0.46, s * 0.3), color, stroke * 0.7);
        } else if (name == QLatin1String("wave.3.right.circle")) {
            p.setPen(QPen(color, stroke * 0.8));
            p.drawEllipse(ring);
            drawWaves(p, s, color);
        } else if (name == QLatin1String("checkmark.circle")) {
            p.setPen(QPen(color, stroke * 0.8));
            p.drawEllipse(ring);
            drawCheck(p, s, 0, 0, 1.0, color);
        } else if (name == QLatin1String("calendar")) {
            const QRectF page(s * 0.12, s * 0.18, s * 0.76, s * 0.7);
            p.setPen(QPen(color, stroke, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
            p.drawRoundedRect(page, s * 0.1, s * 0.1);
            p.drawLine(QPointF(page.left(), s * 0.38), QPointF(page.right(), s * 0.38));
            p.drawLine(QPointF(s * 0.32, s * 0.1), QPointF(s * 0.32, s * 0.24));
            p.drawLine(QPointF(s * 0.68, s * 0.1), QPointF(s * 0.68, s * 0.24));
        } else if (name == QLatin1String("scroll")) {
            p.setPen(QPen(color, stroke, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
            p.drawRoundedRect(QRectF(s * 0.2, s * 0.1, s * 0.6, s * 0.8), s * 0.08, s * 0.08);
            for (qreal y : {0.32, 0.5, 0.68}) p.drawLine(QPointF(s * 0.32, s * y), QPointF(s * 0.68, s * y));
        } else if (name == QLatin1String("envelope.fill")) {
            // The envelope body is filled with `color`, then the flap is drawn over it as a white
            // V. The V meets just below the middle, at 0.52·s.
            const QRectF body(s * 0.08, s * 0.22, s * 0.84, s * 0.56);
            p.setPen(Qt::NoPen);
            p.setBrush(color);
            p.drawRoundedRect(body, s * 0.06, s * 0.06);
            p.setPen(QPen(Qt::white, stroke * 0.7, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
            p.drawPolyline(QPolygonF{body.topLeft() + QPointF(s * 0.04, s * 0.04), QPointF(s / 2, s * 0.52),
                                     body.topRight() + QPointF(-s * 0.04, s * 0.04)});
        } else if (name == QLatin1String("text.bubble.fill")) {
            // The bubble is a rounded body plus a tail triangle whose top overlaps the body
            // between 0.7 and 0.74 of s. simplified() merges the two into one outline; without it,
            // the path's default odd-even fill would leave the overlap unpainted.
            QPainterPath bubble;
            bubble.addRoundedRect(QRectF(s * 0.06, s * 0.12, s * 0.88, s * 0.62), s * 0.18, s * 0.18);
            bubble.moveTo(s * 0.22, s * 0.7);
            bubble.lineTo(s * 0.16, s * 0.92);
            bubble.lineTo(s * 0.42, s * 0.72);
            p.setPen(Qt::NoPen);
            p.setBrush(color);
            p.drawPath(bubble.simplified());
            p.setPen(QPen(Qt::white, stroke * 0.7, Qt::SolidLine, Qt::RoundCap));
            for (qreal y : {0.34, 0.52}) p.drawLine(QPointF(s * 0.24, s * y), QPointF(s * 0.76, s * y));
        } else if (name == QLatin1String("chevron.right") || name == QLatin1String("chevron.up") ||
                   name == QLatin1String("chevron.down")) {
            // One right-pointing polyline serves all three chevrons. "up" rotates it by -90° and
            // "down" by 90°; with y pointing down, a positive angle turns clockwise.
            p.setPen(QPen(color, s * 0.12, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
            QPolygonF chevron{QPointF(s * 0.38, s * 0.2), QPointF(s * 0.66, s * 0.5), QPointF(s * 0.38, s * 0.8)};
            const qreal turn = name.endsWith(QLatin1String("up")) ? -90 : name.endsWith(QLatin1String("down")) ? 90 : 0;
            // Translating to the centre, rotating, then translating back turns the chevron about
            // the square's middle rather than its top-left corner.
            p.translate(s / 2, s / 2);
            p.rotate(turn);
            p.translate(-s / 2, -s / 2);
            p.drawPolyline(chevron);
        }
    });
}

QPixmap TransactionSymbols::money(int width, const QColor& color, qreal devicePixelRatio) {
    // The height is 60% of the width, using integer division. Example: width 120 gives height 72.
    const int height = width * 6 / 10;
    return UI::Symbols::canvas(QSize(width, height), devicePixelRatio, [&](QPainter& p) {
        const qreal w = width;
        const qreal h = height;
        const qreal stroke = w * 0.03;
        // Two notes, the front one with its round seal.
        p.setPen(QPen(color, stroke, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.setBrush(Qt::NoBrush);
        p.drawRoundedRect(QRectF(w * 0.14, h * 0.06, w * 0.8, h * 0.62), w * 0.04, w * 0.04);
        // The front note is filled white so it hides the back note's outline where the two
        // overlap. For that to work, the back note must be drawn first.
        p.setBrush(QColor(Qt::white));
        const QRectF front(w * 0.06, h * 0.3, w * 0.8, h * 0.62);
        p.drawRoundedRect(front, w * 0.04, w * 0.04);
        p.setBrush(Qt::NoBrush);
        // The seal's radius is 16% of the height, and the "$" is centred in a square of side
        // 0.32·h around it. Example: with h = 72, the radius is 11.52 and the font is int(15.84) =
        // 15 px.
        p.drawEllipse(front.center(), h * 0.16, h * 0.16);
        QFont font;
        font.setPixelSize(int(h * 0.22));
        font.setBold(true);
        p.setFont(font);
        p.drawText(QRectF(front.center().x() - h * 0.16, front.center().y() - h * 0.16, h * 0.32, h * 0.32),
                   Qt::AlignCenter, QStringLiteral("$"));
    });
}

} // namespace QM::Screens
