#pragma once

#include <QRectF>
#include <QWidget>

#include "Screens/Namespace.h"

namespace QM::Screens {

// Dims the camera picture except for a card-shaped window with a thin white outline.
class CardScannerOverlayView : public QWidget {
    Q_OBJECT
public:
    explicit CardScannerOverlayView(QWidget* parent = nullptr);

    // The window for a view of this size: 200 high, an ID-1 card's proportions, centred
    // horizontally with its centre a quarter of the way down.
    static QRectF cardWindow(const QSizeF& size);

protected:
    void paintEvent(QPaintEvent* event) override;
};

} // namespace QM::Screens
