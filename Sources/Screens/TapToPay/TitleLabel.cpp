/*
 * Makes a wrapping, bold label named "titleLabel" at double the inherited point size.
 */
#include "Screens/TapToPay/TitleLabel.h"

#include <QLabel>

#include "Screens/Namespace.h"
#include "UI/PlainLabel.h"

namespace QM::Screens {

QLabel* makeTitleLabel(const QString& text, QWidget* parent) {
    auto* label = new UI::PlainLabel(text, parent);
    label->setObjectName(QStringLiteral("titleLabel"));
    QFont font = label->font();
    // Doubles the inherited size: 13 pt becomes 26 pt.
    font.setPointSizeF(font.pointSizeF() * 2);
    font.setBold(true);
    label->setFont(font);
    label->setWordWrap(true);
    return label;
}

} // namespace QM::Screens
