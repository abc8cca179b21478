/*
 * Builds the inline error row: an info icon as tall as one footnote line, beside a red,
 * word-wrapping message label that takes the spare width. The widget's accessible name repeats the
 * message. `setMessage` keeps the label and that name in step.
 */
#include "UI/ErrorText.h"

#include <QHBoxLayout>
#include <QLabel>

#include "UI/Namespace.h"
#include "UI/PlainLabel.h"
#include "UI/StyleSheet.h"
#include "UI/Symbols.h"
#include "UI/SystemColors.h"

namespace QM::UI {

ErrorText::ErrorText(const QString& message, QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("errorText"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    QFont footnote = font();
    // The footnote is 0.85 of the widget's font: a 12 pt font gives 10.2 pt.
    footnote.setPointSizeF(footnote.pointSizeF() * 0.85);
    // The icon is a square as high as one line of footnote text, so it lines up with the first
    // line of the message.
    const int iconSize = QFontMetrics(footnote).height();
    auto* icon = new PlainLabel(this);
    icon->setObjectName(QStringLiteral("errorTextIcon"));
    // The pixmap is drawn for the device pixel ratio the widget has when it is built.
    icon->setPixmap(Symbols::pixmap(Symbols::Symbol::infoCircle, iconSize, SystemColors::red(), devicePixelRatioF()));
    icon->setAlignment(Qt::AlignTop);
    icon->setAccessibleName(QString()); // the message alone is announced
    row->addWidget(icon, 0, Qt::AlignVCenter);
    text_ = new PlainLabel(message, this);
    text_->setObjectName(QStringLiteral("errorTextMessage"));
    text_->setFont(footnote);
    text_->setWordWrap(true);
    text_->setAlignment(Qt::AlignLeading | Qt::AlignVCenter);
    text_->setStyleSheet(QStringLiteral("color: %1;").arg(StyleSheet::color(SystemColors::red())));
    // A stretch of 1 gives the message all the leftover width, while the icon keeps its own size.
    row->addWidget(text_, 1);
    setAccessibleName(message);
}

void ErrorText::setMessage(const QString& message) {
    text_->setText(message);
    // Updated together with the label, so the name that is read out never lags the shown text.
    setAccessibleName(message);
}

QString ErrorText::message() const { return text_->text(); }

} // namespace QM::UI
