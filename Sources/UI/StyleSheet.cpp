#include "UI/StyleSheet.h"

#include <QPalette>
#include <QProgressBar>
#include <QPushButton>
#include <QStyle>
#include <QWidget>

namespace QM::UI {

namespace {
QString css(const QColor& c) { return c.name(QColor::HexArgb); }
QColor orDefault(const std::optional<QColor>& c, const QColor& fallback) { return c && c->isValid() ? *c : fallback; }
} // namespace

QString StyleSheet::make(const Style& style) {
    const auto& colors = style.colors;
    const QColor primary = colors.primaryColor.isValid() ? colors.primaryColor : QColor(QStringLiteral("#2f6fed"));
    const QColor action = orDefault(colors.actionButtonColor, primary);
    const QColor tertiary = orDefault(colors.tertiaryButtonColor, primary);
    const QColor link = orDefault(colors.linkColor, primary);
    const QColor progress = orDefault(colors.progressColor, primary);
    const QColor track = orDefault(colors.progressTrackColor, QColor(0xe5, 0xe5, 0xea));

    QString sheet;
    sheet += QStringLiteral("QPushButton[qmStyle=\"action\"] { background: %1; color: white; border: none; border-radius: 10px;"
                            " font-weight: bold; min-height: 50px; padding: 0 16px; }\n"
                            "QPushButton[qmStyle=\"action\"]:disabled { background: #c7c7cc; }\n")
                 .arg(css(action));
    sheet += QStringLiteral("QPushButton[qmStyle=\"tertiary\"] { background: transparent; color: %1; border: none;"
                            " font-weight: bold; min-height: 50px; }\n"
                            "QPushButton[qmStyle=\"tertiary\"]:disabled { color: #8e8e93; }\n")
                 .arg(css(tertiary));
    sheet += QStringLiteral("QPushButton[qmStyle=\"link\"] { background: transparent; color: %1; border: none; text-align: left; }\n")
                 .arg(css(link));
    sheet += QStringLiteral("QProgressBar[qmStyle=\"working\"] { background: %1; border: none; border-radius: 3px;"
                            " max-height: 6px; min-height: 6px; }\n"
                            "QProgressBar[qmStyle=\"working\"]::chunk { background: %2; border-radius: 3px; }\n")
                 .arg(css(track), css(progress));
    sheet += QStringLiteral("QFrame[qmStyle=\"card\"] { background: palette(base); border-radius: 12px; }\n");
    sheet += QStringLiteral("QFrame[qmStyle=\"tile\"] { background: #007aff; border-radius: 10px; }\n"
                            "QFrame[qmStyle=\"tile\"] QLabel { color: white; }\n");
    if (style.customNavigationBar && style.customNavigationBar->standardAppearance) {
        const auto& bar = *style.customNavigationBar->standardAppearance;
        if (bar.backgroundColor) sheet += QStringLiteral("#navigationBar { background: %1; }\n").arg(css(*bar.backgroundColor));
        if (bar.titleColor) sheet += QStringLiteral("#navigationTitle { color: %1; }\n").arg(css(*bar.titleColor));
        if (bar.buttonColor)
            sheet += QStringLiteral("#navigationBar QPushButton { color: %1; }\n").arg(css(*bar.buttonColor));
    }
    return sheet;
}

void StyleSheet::apply(QWidget* root, const Style& style) {
    if (!root) return;
    QPalette palette = root->palette();
    const QColor primary = style.colors.primaryColor.isValid() ? style.colors.primaryColor : QColor(QStringLiteral("#2f6fed"));
    palette.setColor(QPalette::Highlight, primary);
    palette.setColor(QPalette::Link, orDefault(style.colors.linkColor, primary));
    root->setPalette(palette);
    root->setStyleSheet(make(style));
}

void StyleSheet::setLook(QWidget* widget, const char* look) {
    widget->setProperty("qmStyle", QString::fromLatin1(look));
    widget->style()->unpolish(widget);
    widget->style()->polish(widget);
}

void StyleSheet::styleActionButton(QPushButton* button) {
    setLook(button, "action");
    button->setMinimumHeight(50);
}

void StyleSheet::styleTertiaryButton(QPushButton* button, const QColor& color, const QColor& disabledColor) {
    setLook(button, "tertiary");
    button->setMinimumHeight(50);
    QString own;
    if (color.isValid()) own += QStringLiteral("QPushButton { color: %1; }").arg(css(color));
    if (disabledColor.isValid()) own += QStringLiteral("QPushButton:disabled { color: %1; }").arg(css(disabledColor));
    if (!own.isEmpty()) button->setStyleSheet(own);
}

void StyleSheet::styleWorkingProgress(QProgressBar* bar) {
    setLook(bar, "working");
    bar->setTextVisible(false);
}

} // namespace QM::UI
