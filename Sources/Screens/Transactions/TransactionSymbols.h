#pragma once

#include <QColor>
#include <QPixmap>
#include <QString>

#include "Screens/Namespace.h"

namespace QM::Screens {

// The small pictures of the payment screens, drawn by us and named as the screens name
// them ("creditcard", "envelope.fill"...), so no image file or symbol font is needed.
class TransactionSymbols {
public:
    // `size` is the side of the square picture in device-independent pixels; an unknown
    // name gives an empty picture of that size.
    static QPixmap pixmap(const QString& name, int size, const QColor& color, qreal devicePixelRatio = 1.0);
    // The empty list's picture: a banknote.
    static QPixmap money(int width, const QColor& color, qreal devicePixelRatio = 1.0);
};

} // namespace QM::Screens
