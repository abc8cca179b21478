#include "Screens/TapToPay/EducationIllustration.h"

#include <QPainter>

#include "Screens/Namespace.h"

namespace QM::Screens {

EducationIllustration::EducationIllustration(Subject subject, QWidget* parent) : QWidget(parent), subject_(subject) {
    setObjectName(QStringLiteral("imageView"));
    setMinimumSize(sizeHint());
}

void EducationIllustration::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor ink = palette().color(QPalette::WindowText);
    const QColor accent = palette().color(QPalette::Highlight);
    // The drawing reaches 135 above this point (the raised card or wallet) and 75 below it (the
    // phone): centred on that span, it stays whole inside the widget.
    const QPointF c(width() / 2.0, height() / 2.0 + 30);

    // The merchant's phone, upright, screen towards the customer.
    const QRectF phone(c.x() - 40, c.y() - 60, 80, 130);
    p.setPen(QPen(ink, 3));
    p.setBrush(palette().color(QPalette::Base));
    p.drawRoundedRect(phone, 14, 14);
    p.setPen(QPen(accent, 3, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(phone.center().x() - 10, phone.center().y() + 10),
               QPointF(phone.center().x() - 2, phone.center().y() + 18));
    p.drawLine(QPointF(phone.center().x() - 2, phone.center().y() + 18),
               QPointF(phone.center().x() + 14, phone.center().y() - 2));

    // What the customer holds to the top of it.
    p.save();
    p.translate(c.x() + 30, c.y() - 70);
    p.rotate(-18);
    p.setPen(QPen(ink, 3));
    if (subject_ == Subject::card) {
        p.setBrush(accent);
        p.drawRoundedRect(QRectF(-10, -30, 100, 62), 8, 8);
        p.setBrush(QColor(0xf2, 0xc9, 0x4c));
        p.drawRoundedRect(QRectF(6, -14, 18, 14), 3, 3);
    } else {
        p.setBrush(palette().color(QPalette::Base));
        p.drawRoundedRect(QRectF(-5, -50, 56, 92), 10, 10);
        p.setBrush(accent);
        p.drawRoundedRect(QRectF(4, -30, 38, 24), 4, 4);
    }
    p.restore();

    // The contactless waves between them.
    p.setPen(QPen(accent, 3, Qt::SolidLine, Qt::RoundCap));
    p.setBrush(Qt::NoBrush);
    for (int i = 1; i <= 3; ++i) {
        const double r = 9.0 * i;
        p.drawArc(QRectF(phone.center().x() - r, phone.top() - 6 - r, 2 * r, 2 * r), 35 * 16, 110 * 16);
    }
}

} // namespace QM::Screens
