/*
 * Builds a fixed-height bar holding one push button per string from symbols(), in that order, and
 * re-emits each button's click as symbolTapped carrying that button's text. The buttons are also
 * kept in buttons_, and paintEvent fills the whole bar with a translucent grey behind them.
 */
#include "Screens/Transactions/SymbolBar.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPushButton>

#include "Screens/Namespace.h"
#include "UI/StyleSheet.h"

namespace QM::Screens {

QStringList SymbolBar::symbols() {
    return {QStringLiteral("."), QStringLiteral("@"), QStringLiteral(".com"), QStringLiteral("@gmail.com")};
}

SymbolBar::SymbolBar(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("symbolBar"));
    // 66 is the 50-pixel buttons plus the 8-pixel top and bottom margins.
    setFixedHeight(66);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(8, 8, 8, 8);
    row->setSpacing(8);
    for (const QString& symbol : symbols()) {
        auto* button = new QPushButton(symbol, this);
        button->setObjectName(QStringLiteral("symbolButton"));
        // Tapping a symbol must leave the keyboard with the field it types into.
        button->setFocusPolicy(Qt::NoFocus);
        button->setFixedHeight(50);
        QFont font = button->font();
        font.setPixelSize(21);
        button->setFont(font);
        UI::StyleSheet::setLook(button, "symbolKey");
        // The lambda captures the symbol by value, so each button still emits its own text after
        // the loop variable is gone.
        connect(button, &QPushButton::clicked, this, [this, symbol] { emit symbolTapped(symbol); });
        // Proportional: the longer titles take more of the width.
        row->addWidget(button, int(symbol.size()) + 2);
        buttons_ << button;
    }
}

void SymbolBar::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), QColor(0xd1, 0xd3, 0xd9, 235));
}

} // namespace QM::Screens
