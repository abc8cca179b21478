#include "UI/ScrollingContent.h"

#include <QScrollArea>
#include <QVBoxLayout>

#include "UI/Namespace.h"

namespace QM::UI {

QWidget* addScrollingContent(QWidget* screen) {
    auto* outer = new QVBoxLayout(screen);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* scroll = new QScrollArea(screen);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    // The content follows the width of the screen and scrolls only up and down.
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // A page, not a stop: Tab goes from control to control, and the page follows.
    scroll->setFocusPolicy(Qt::NoFocus);
    outer->addWidget(scroll);
    auto* content = new QWidget(scroll);
    scroll->setWidget(content);
    return content;
}

} // namespace QM::UI
