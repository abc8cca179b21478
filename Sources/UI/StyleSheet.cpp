/*
 * Turns a Style into one style sheet string and a palette. make writes rules keyed on the
 * "qmStyle" property: one block of states per button look from ButtonStyle, then links, bar and
 * keypad items, the navigation bar, progress bars, cards, tiles and the focus ring, and last the
 * host's navigation-bar colours. apply puts that sheet and the highlight and link colours on a
 * root widget, whose children inherit them. setLook changes a widget's "qmStyle" and re-polishes
 * it so the sheet's selectors match again; buttonLooks lists the look names the sheet covers.
 */
#include "UI/StyleSheet.h"

#include "UI/ButtonStyle.h"
#include "UI/Namespace.h"
#include "UI/SystemColors.h"

#include <QPalette>
#include <QProgressBar>
#include <QPushButton>
#include <QStyle>
#include <QWidget>

namespace QM::UI {

namespace {
// A host colour counts only when present and valid; an unset optional or an invalid QColor both
// fall back.
QColor orDefault(const std::optional<QColor>& c, const QColor& fallback) { return c && c->isValid() ? *c : fallback; }

// Writes one state of a look as CSS declarations: a rounded look gets a 14px radius, a square one
// 0, and the padding is horizontal only, so the height comes from elsewhere.
QString declarations(const ButtonStyle::Appearance& a) {
    QString out = QStringLiteral("background: %1; color: %2; border-radius: %3px; padding: 0 %4px;")
                      .arg(StyleSheet::color(a.background), StyleSheet::color(a.foreground))
                      .arg(a.rounded ? 14 : 0)
                      .arg(a.horizontalPadding);
    // An outline draws a 2px border in its colour; without one the border is removed so no
    // platform frame shows.
    out += a.outline ? QStringLiteral(" border: 2px solid %1;").arg(StyleSheet::color(*a.outline))
                     : QStringLiteral(" border: none;");
    if (a.boldBody) out += QStringLiteral(" font-weight: bold;");
    // The ring alone marks the keyboard: no platform focus frame inside it.
    out += QStringLiteral(" outline: none;");
    return out;
}

// The same ringColor of the primary colour is used by every focus rule below, so buttons, links,
// bars and cells all show one ring.
QColor focusRing(const Style& style) { return StyleSheet::ringColor(ButtonStyle::primary(style)); }

// The rules of one look in its idle, focused, pressed and disabled states.
QString buttonRules(const ButtonStyle& look, const Style& style) {
    // A look named, say, "action" gives the selector QPushButton[qmStyle="action"], which matches
    // only buttons whose property holds exactly that name.
    const QString selector = QStringLiteral("QPushButton[qmStyle=\"%1\"]").arg(look.lookName());
    // The multi-argument arg fills %1 to %5 in order: selector, idle, pressed, disabled, ring. The
    // :focus rule only swaps the border for a 3px ring and keeps the rest of the idle look.
    return QStringLiteral("%1 { %2 }\n%1:focus { border: 3px solid %5; }\n%1:pressed { %3 }\n%1:disabled { %4 }\n")
        .arg(selector, declarations(look.appearance(style, true, false)),
             declarations(look.appearance(style, true, true)), declarations(look.appearance(style, false, false)),
             StyleSheet::color(focusRing(style)));
}
} // namespace

// Order matters: among rules of equal specificity the later wins, so the host's navigation-bar
// overrides, appended last, beat the default bar rule.
QString StyleSheet::make(const Style& style) {
    const auto& colors = style.colors;
    const QColor primary = ButtonStyle::primary(style);
    // Link and progress colours fall back to the primary colour, the progress track to the system
    // track grey.
    const QColor link = orDefault(colors.linkColor, primary);
    const QColor progress = orDefault(colors.progressColor, primary);
    const QColor track = orDefault(colors.progressTrackColor, SystemColors::progressTrack());

    QString sheet;
    // Seven looks from ButtonStyle, each written with all four states; secondary appears twice,
    // with and without its flag.
    for (const auto& look :
         {ButtonStyle::action(), ButtonStyle::secondary(), ButtonStyle::secondary(true), ButtonStyle::tertiary(),
          ButtonStyle::tips(), ButtonStyle::customTip(), ButtonStyle::noTip()})
        sheet += buttonRules(look, style);
    sheet += QStringLiteral("QPushButton[qmStyle=\"link\"] { background: transparent; color: %1; border: none; "
                            "text-align: left; outline: none; }\n")
                 .arg(StyleSheet::color(link));
    // A bar item is in the primary colour in every state; its ring takes room of its own from
    // the start, so that the item does not move when it takes the keyboard.
    sheet += QStringLiteral("QPushButton[qmStyle=\"bar\"], QPushButton[qmStyle=\"bar\"]:disabled,"
                            " QPushButton[qmStyle=\"bar\"]:pressed, QToolButton[qmStyle=\"bar\"] { color: %1;"
                            " background: transparent;"
                            " border: 2px solid transparent; border-radius: 8px; padding: 2px 6px; outline: none; }\n")
                 .arg(StyleSheet::color(primary));
    // A keyboard bar's item: the accent, greyed out while it cannot be used.
    sheet += QStringLiteral("QPushButton[qmStyle=\"toolbar\"] { color: %1; background: transparent;"
                            " border: 2px solid transparent; border-radius: 8px; padding: 2px 6px; outline: none; }\n"
                            "QPushButton[qmStyle=\"toolbar\"]:disabled { color: %2; }\n")
                 .arg(StyleSheet::color(primary), StyleSheet::color(SystemColors::tertiaryLabel()));
    // Links and bar items take the same ring as the other looks.
    sheet += QStringLiteral("QPushButton[qmStyle=\"link\"]:focus, QPushButton[qmStyle=\"bar\"]:focus,"
                            " QPushButton[qmStyle=\"toolbar\"]:focus {"
                            " border: 2px solid %1; border-radius: 8px; padding: 2px 6px; }\n")
                 .arg(StyleSheet::color(focusRing(style)));
    // The keys of the kit's own keypads, which never take the keyboard.
    sheet += QStringLiteral("QPushButton[qmStyle=\"key\"] { background: white; color: %1; border: none;"
                            " border-radius: 6px; }\n"
                            "QPushButton[qmStyle=\"key\"]:pressed { background: #d1d1d6; }\n"
                            "QPushButton[qmStyle=\"symbolKey\"] { background: %2; color: %1; border: none;"
                            " border-radius: 4px; }\n")
                 .arg(StyleSheet::color(SystemColors::label()), StyleSheet::color(QColor(120, 120, 128, 51)));
    // Matched by object name, so only a widget named "navigationBar" takes this background and
    // hairline.
    sheet += QStringLiteral("#navigationBar { background: %1; border-bottom: 1px solid %2; }\n")
                 .arg(StyleSheet::color(SystemColors::barBackground()), StyleSheet::color(SystemColors::separator()));
    sheet += QStringLiteral("QProgressBar[qmStyle=\"working\"] { background: %1; border: none; border-radius: 3px;"
                            " max-height: 6px; min-height: 6px; }\n"
                            "QProgressBar[qmStyle=\"working\"]::chunk { background: %2; border-radius: 3px; }\n")
                 .arg(StyleSheet::color(track), StyleSheet::color(progress));
    // palette(base) is read from the widget's own palette, so a card follows whatever palette it
    // inherits.
    sheet += QStringLiteral("QFrame[qmStyle=\"card\"] { background: palette(base); border-radius: 12px; }\n");
    sheet += QStringLiteral("QFrame[qmStyle=\"tile\"] { background: #007aff; border-radius: 10px; }\n"
                            "QFrame[qmStyle=\"tile\"] QLabel { color: white; }\n");
    // The ring over a cell or a tile that has the keys (KeyboardStop), as round as the buttons'.
    sheet += QStringLiteral("QWidget[qmStyle=\"focusRing\"] { background: transparent; border: 3px solid %1;"
                            " border-radius: 8px; }\n")
                 .arg(StyleSheet::color(focusRing(style)));
    // Applied only when the host sets a custom bar with a standard appearance; each of its three
    // colours is added on its own and an unset one keeps the default.
    if (style.customNavigationBar && style.customNavigationBar->standardAppearance) {
        const auto& bar = *style.customNavigationBar->standardAppearance;
        if (bar.backgroundColor)
            sheet +=
                QStringLiteral("#navigationBar { background: %1; }\n").arg(StyleSheet::color(*bar.backgroundColor));
        if (bar.titleColor)
            sheet += QStringLiteral("#navigationTitle { color: %1; }\n").arg(StyleSheet::color(*bar.titleColor));
        if (bar.buttonColor)
            sheet +=
                QStringLiteral("#navigationBar QPushButton { color: %1; }\n").arg(StyleSheet::color(*bar.buttonColor));
    }
    return sheet;
}

// A null root does nothing. The palette is set first: ToggleSwitch paints from its Highlight
// colour rather than from the sheet.
void StyleSheet::apply(QWidget* root, const Style& style) {
    if (!root) return;
    QPalette palette = root->palette();
    const QColor primary = ButtonStyle::primary(style);
    palette.setColor(QPalette::Highlight, primary);
    palette.setColor(QPalette::Link, orDefault(style.colors.linkColor, primary));
    root->setPalette(palette);
    root->setStyleSheet(make(style));
}

// Built once on first call and shared afterwards: the seven ButtonStyle look names, then six fixed
// names.
const QStringList& StyleSheet::buttonLooks() {
    static const QStringList looks = [] {
        QStringList out;
        for (const auto& look :
             {ButtonStyle::action(), ButtonStyle::secondary(), ButtonStyle::secondary(true), ButtonStyle::tertiary(),
              ButtonStyle::tips(), ButtonStyle::customTip(), ButtonStyle::noTip()})
            out << look.lookName();
        out << QStringLiteral("bar") << QStringLiteral("toolbar") << QStringLiteral("link") << QStringLiteral("key")
            << QStringLiteral("symbolKey") << QStringLiteral("toggle");
        return out;
    }();
    return looks;
}

// Written as #AARRGGBB so the alpha survives; QColor(60, 60, 67, 153) becomes "#993c3c43".
QString StyleSheet::color(const QColor& c) { return c.name(QColor::HexArgb); }

// darker(170) divides the colour's value by 1.7, so a value of 255 becomes 150.
QColor StyleSheet::ringColor(const QColor& primary) { return primary.darker(170); }

// Unpolish then polish makes the style re-match selectors against the new property; otherwise the
// widget keeps its old look.
void StyleSheet::setLook(QWidget* widget, const char* look) {
    widget->setProperty("qmStyle", QString::fromLatin1(look));
    widget->style()->unpolish(widget);
    widget->style()->polish(widget);
}

// Hiding the text leaves only the track and the chunk the "working" rules style.
void StyleSheet::styleWorkingProgress(QProgressBar* bar) {
    setLook(bar, "working");
    bar->setTextVisible(false);
}

} // namespace QM::UI
