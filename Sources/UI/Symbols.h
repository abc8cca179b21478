#pragma once

#include <functional>

#include <QColor>
#include <QPixmap>

#include "UI/Namespace.h"

class QPainter;

namespace QM::UI {

// The kit's small pictures, drawn by us so that no image file or font glyph is needed.
class Symbols {
public:
    enum class Symbol {
        exclamationTriangle,     // an outlined warning triangle
        exclamationTriangleFill, // a filled warning triangle
        checkmark,
        xmark,
        infoCircle,
        tapToPayIcon,          // the kit's contactless mark in a rounded square
        contactlessCircleFill, // the contactless mark in a filled circle
        wifiSlash,             // no network
        phoneSlash,            // a phone call in progress
        creditcardFill,        // a filled card with its stripe
        keyboardFill,          // a filled keyboard with its keys
        chevronLeft,           // a page's way back
        chevronRight,          // a page's way forward
        share,                 // a box with an arrow leaving it upwards
        arrowClockwise,        // reload
    };

    // `size` is the side of the square picture in device-independent pixels.
    static QPixmap pixmap(Symbol symbol, int size, const QColor& color, qreal devicePixelRatio = 1.0);

    // A transparent picture of `size` device-independent pixels, drawn antialiased by `draw`.
    static QPixmap canvas(QSize size, qreal devicePixelRatio, const std::function<void(QPainter&)>& draw);
};

} // namespace QM::UI
