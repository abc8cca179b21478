#include "UI/PlainLabel.h"

#include "UI/Namespace.h"

namespace QM::UI {

PlainLabel::PlainLabel(QWidget* parent) : QLabel(parent) { setTextFormat(Qt::PlainText); }

PlainLabel::PlainLabel(const QString& text, QWidget* parent) : PlainLabel(parent) { setText(text); }

void PlainLabel::allowKitMarkup(QLabel* label) {
    label->setTextFormat(Qt::RichText);
    label->setProperty(kitMarkupProperty, true);
}

} // namespace QM::UI
