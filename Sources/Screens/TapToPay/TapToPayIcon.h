#pragma once

#include <QColor>
#include <QPixmap>

namespace QM::Screens {

// The kit's Tap to Pay symbol (a phone with the contactless waves), drawn at the given size.
QPixmap tapToPayIcon(const QSize& size, const QColor& color);

} // namespace QM::Screens
