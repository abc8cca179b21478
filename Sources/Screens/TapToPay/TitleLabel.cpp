#include "Screens/TapToPay/TitleLabel.h"

#include <QLabel>

#include "Screens/Namespace.h"

namespace QM::Screens {

QLabel* makeTitleLabel(const QString& text, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setObjectName(QStringLiteral("titleLabel"));
    QFont font = label->font();
    font.setPointSizeF(font.pointSizeF() * 2);
    font.setBold(true);
    label->setFont(font);
    label->setWordWrap(true);
    return label;
}

} // namespace QM::Screens
