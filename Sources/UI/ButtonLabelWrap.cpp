#include "UI/ButtonLabelWrap.h"

#include <utility>

#include <QEvent>
#include <QPushButton>
#include <QStyleOptionButton>
#include <QStylePainter>

#include "UI/Namespace.h"

namespace QM::UI {

namespace {
constexpr int sidePadding = 16;
constexpr int linePadding = 10;
constexpr int minimumWidth = 88;
constexpr auto wrapFlags = Qt::AlignCenter | Qt::TextWordWrap;
} // namespace

void ButtonLabelWrap::install(QPushButton* button) {
    if (button->findChild<ButtonLabelWrap*>(QString(), Qt::FindDirectChildrenOnly)) return;
    // Without a width of its own a button is never laid out narrower than its label on one line,
    // which pushes the window wider or, where the window cannot grow, spills the label.
    if (button->minimumWidth() == 0) button->setMinimumWidth(minimumWidth);
    button->installEventFilter(new ButtonLabelWrap(button));
}

ButtonLabelWrap::ButtonLabelWrap(QPushButton* button) : QObject(button), button_(button) {}

QRect ButtonLabelWrap::textArea() const {
    return button_->rect().adjusted(sidePadding, linePadding, -sidePadding, -linePadding);
}

bool ButtonLabelWrap::fitsOnOneLine() const {
    const QString text = button_->text();
    if (text.isEmpty()) return true;
    const int icon = button_->icon().isNull() ? 0 : button_->iconSize().width() + 8;
    return button_->fontMetrics().horizontalAdvance(text) + icon <= textArea().width();
}

void ButtonLabelWrap::fitHeight() {
    if (!button_->isVisible()) return; // its width is not settled before it shows
    if (fitsOnOneLine()) {
        // Back to the height the button had before its label needed more.
        if (ownHeight_) button_->setMinimumHeight(*std::exchange(ownHeight_, std::nullopt));
        return;
    }
    if (!ownHeight_) ownHeight_ = button_->minimumHeight();
    const QRect lines = button_->fontMetrics().boundingRect(textArea(), wrapFlags, button_->text());
    const int needed = std::max(*ownHeight_, lines.height() + 2 * linePadding);
    if (button_->minimumHeight() != needed) button_->setMinimumHeight(needed);
}

void ButtonLabelWrap::paint() {
    // The style draws the look (background, border, focus ring) without the label; the label
    // follows in the colour the style gave the button for its state.
    QStylePainter painter(button_);
    QStyleOptionButton option;
    option.initFrom(button_);
    if (button_->isDown()) option.state |= QStyle::State_Sunken;
    if (button_->isFlat()) option.features |= QStyleOptionButton::Flat;
    painter.drawControl(QStyle::CE_PushButton, option);
    const auto group = button_->isEnabled() ? QPalette::Active : QPalette::Disabled;
    painter.setPen(button_->palette().color(group, QPalette::ButtonText));
    painter.setFont(button_->font());
    painter.drawText(textArea(), wrapFlags, button_->text());
}

bool ButtonLabelWrap::eventFilter(QObject* watched, QEvent* event) {
    if (watched != button_) return QObject::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::Resize:
    case QEvent::FontChange:
    case QEvent::StyleChange: fitHeight(); break;
    case QEvent::Paint:
        // A new text comes with a repaint: the height follows it here.
        fitHeight();
        if (fitsOnOneLine()) break;
        paint();
        return true;
    default: break;
    }
    return QObject::eventFilter(watched, event);
}

} // namespace QM::UI
