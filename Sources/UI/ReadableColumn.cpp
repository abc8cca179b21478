/*
 * Centres a screen's layout at most ReadableColumn::width wide by giving it equal side margins,
 * set once on install and again on each resize; the filter is parented to the screen and goes with
 * it.
 */
#include "UI/ReadableColumn.h"

#include <algorithm>

#include <QEvent>
#include <QLayout>
#include <QWidget>

#include "UI/Namespace.h"

namespace QM::UI {

namespace {
void fit(QWidget* screen) {
    if (QLayout* layout = screen->layout()) {
        const int side = ReadableColumn::sideMargin(screen->width());
        layout->setContentsMargins(side, 0, side, 0);
    }
}
} // namespace

void ReadableColumn::keep(QWidget* screen) {
    screen->installEventFilter(new ReadableColumn(screen));
    fit(screen);
}

// An 800-pixel screen gets (800 − 600) / 2 = 100 on each side; anything narrower than 600 gets 0,
// never a negative margin.
int ReadableColumn::sideMargin(int available) { return std::max(0, (available - width) / 2); }

bool ReadableColumn::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::Resize && watched->isWidgetType()) fit(static_cast<QWidget*>(watched));
    return QObject::eventFilter(watched, event);
}

} // namespace QM::UI
