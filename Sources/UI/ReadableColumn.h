#pragma once

#include <QObject>

#include "UI/Namespace.h"

class QWidget;

namespace QM::UI {

// The widest a screen's single column grows; a wider window centres it, with the screen's own
// background beside it. Every screen of the kit keeps it, those of the flow and those it presents.
class ReadableColumn : public QObject {
    Q_OBJECT
public:
    static constexpr int width = 600;

    // Keeps `screen`'s layout at most `width` wide and centred while the screen is resized.
    static void keep(QWidget* screen);
    // The margin on each side of a column centred in `available` pixels.
    static int sideMargin(int available);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    using QObject::QObject;
};

} // namespace QM::UI
