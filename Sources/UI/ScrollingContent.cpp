#include "UI/ScrollingContent.h"

#include <QScrollArea>
#include <QVBoxLayout>

namespace QM::UI {

QWidget* addScrollingContent(QWidget* screen) {
    auto* outer = new QVBoxLayout(screen);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* scroll = new QScrollArea(screen);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    outer->addWidget(scroll);
    auto* content = new QWidget(scroll);
    scroll->setWidget(content);
    return content;
}

} // namespace QM::UI
