#include "Screens/ManualCardEntry/CardScannerOverlayView.h"

#include <QPainter>
#include <QPainterPath>

#include "Screens/Namespace.h"

namespace QM::Screens {

CardScannerOverlayView::CardScannerOverlayView(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("cardScannerOverlay"));
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

QRectF CardScannerOverlayView::cardWindow(const QSizeF& size) {
    const double height = 200;
    const double width = 200 * 85.60 / 53.98;
    return QRectF((size.width() - width) / 2, size.height() * 0.25 - 100, width, height);
}

void CardScannerOverlayView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath window;
    window.addRoundedRect(cardWindow(size()), 10, 10);
    // Dim everything around the window: a sibling widget's pixels cannot be cleared, so the
    // window is left out of the fill rather than punched out after it.
    QPainterPath dimmed;
    dimmed.addRect(rect());
    painter.fillPath(dimmed.subtracted(window), QColor(0, 0, 0, 128));
    painter.setPen(QPen(Qt::white, 1));
    painter.drawPath(window);
}

} // namespace QM::Screens
