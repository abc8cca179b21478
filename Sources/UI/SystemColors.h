#pragma once

#include <QColor>

#include "UI/Namespace.h"

namespace QM::UI {

// The light-appearance system colours the kit's looks are made of, in one place.
struct SystemColors {
    static QColor background() { return QColor(255, 255, 255); }
    static QColor secondaryBackground() { return QColor(0xf2, 0xf2, 0xf7); }
    static QColor label() { return QColor(0, 0, 0); }
    static QColor secondaryLabel() { return QColor(60, 60, 67, 153); }
    static QColor tertiaryLabel() { return QColor(60, 60, 67, 77); }
    static QColor red() { return QColor(255, 59, 48); }
    static QColor green() { return QColor(52, 199, 89); }
    static QColor progressTrack() { return QColor(0xe5, 0xe5, 0xea); }
    // The navigation bar's default background and the hairline under it.
    static QColor barBackground() { return QColor(0xf9, 0xf9, 0xf9); }
    static QColor separator() { return QColor(60, 60, 67, 73); }
    // The accent when a host's primary colour is not a valid colour.
    static QColor blue() { return QColor(0, 122, 255); }

    static QColor withOpacity(QColor color, double opacity) {
        color.setAlphaF(float(color.alphaF() * opacity));
        return color;
    }
};

} // namespace QM::UI
