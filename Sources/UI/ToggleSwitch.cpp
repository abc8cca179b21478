#include "UI/ToggleSwitch.h"

#include <QPainter>

#include "UI/Namespace.h"
#include "UI/SystemColors.h"

namespace QM::UI {

ToggleSwitch::ToggleSwitch(QWidget* parent) : QAbstractButton(parent) {
    setCheckable(true);
    // Drawn by itself in the kit's colours, with the kit's ring when it has the keyboard.
    setProperty("qmStyle", QStringLiteral("toggle"));
    setCursor(Qt::PointingHandCursor);
    // Reached by Tab and toggled with Space; a click leaves the keyboard where it was.
    setFocusPolicy(Qt::TabFocus);
    setFixedSize(sizeHint());
}

void ToggleSwitch::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF track = QRectF(rect()).adjusted(1, 1, -1, -1);
    QColor fill = isChecked() ? palette().color(QPalette::Highlight) : QColor(0xe9, 0xe9, 0xeb);
    if (!isEnabled()) fill = SystemColors::withOpacity(fill, 0.5);
    p.setPen(Qt::NoPen);
    p.setBrush(fill);
    p.drawRoundedRect(track, track.height() / 2, track.height() / 2);
    const qreal d = track.height() - 4;
    const qreal x = isChecked() ? track.right() - 2 - d : track.left() + 2;
    p.setBrush(Qt::white);
    p.setPen(QPen(QColor(0, 0, 0, 30), 0.5));
    p.drawEllipse(QRectF(x, track.top() + 2, d, d));
    if (hasFocus()) {
        p.setBrush(Qt::NoBrush);
        p.setPen(QPen(palette().color(QPalette::Highlight).darker(170), 2));
        p.drawRoundedRect(track, track.height() / 2, track.height() / 2);
    }
}

} // namespace QM::UI
