/*
 * Turns each of the six button kinds into what it shows: `appearance` works out the colours and
 * sizes for one state, and `apply` gives a real button the matching look name, height, label
 * wrapping, size policy and focus policy. Colours fall back step by step. A button's own colour
 * comes first where one is allowed, then the style's colour for that kind, then the style's
 * primary colour, then the system blue. For tertiary buttons only, `apply` also writes the
 * button's own colours into its own style sheet, on top of the window's sheet.
 */
#include "UI/ButtonStyle.h"

#include <QPushButton>

#include "UI/ButtonLabelWrap.h"
#include "UI/Namespace.h"
#include "UI/StyleSheet.h"
#include "UI/SystemColors.h"

namespace QM::UI {

namespace {
// An empty optional and an invalid colour both fall back. For example, an unset actionButtonColor
// gives primary, and an unset primary gives the system blue.
QColor orPrimary(const std::optional<QColor>& color, const Style& style) {
    return color && color->isValid() ? *color : ButtonStyle::primary(style);
}
} // namespace

QColor ButtonStyle::primary(const Style& style) {
    return style.colors.primaryColor.isValid() ? style.colors.primaryColor : SystemColors::blue();
}
QColor ButtonStyle::actionColor(const Style& style) { return orPrimary(style.colors.actionButtonColor, style); }
QColor ButtonStyle::secondaryColor(const Style& style) { return orPrimary(style.colors.secondaryButtonColor, style); }
// Adds one more step in front of the shared fallback: the button's own `color`, then the style's
// tertiary colour, then primary.
QColor ButtonStyle::tertiaryColor(const Style& style) const {
    return color && color->isValid() ? *color : orPrimary(style.colors.tertiaryButtonColor, style);
}

ButtonStyle::Appearance ButtonStyle::appearance(const Style& style, bool enabled, bool pressed) const {
    // Disabled is tested before pressed, so a disabled button never shows the dimmed 0.75 tint
    // even while flagged as pressed.
    const QColor actionTint = !enabled  ? SystemColors::secondaryBackground()
                              : pressed ? SystemColors::withOpacity(actionColor(style), 0.75)
                                        : actionColor(style);
    // The text that sits on the tint: white while enabled, and the tertiary label colour once the
    // tint has turned to the secondary background.
    const QColor onTint = enabled ? QColor(Qt::white) : SystemColors::tertiaryLabel();
    Appearance a;
    switch (kind) {
    case Kind::action:
    case Kind::tips:
        a.background = actionTint;
        a.foreground = onTint;
        a.horizontalPadding = 16;
        // Both kinds fill with the tint. Tips are taller: 70 against 50.
        a.minimumHeight = kind == Kind::tips ? 70 : 50;
        break;
    // These two kinds draw their text in the tint over the plain background. Only customTip adds
    // an outline in the tint and keeps rounded corners.
    case Kind::customTip:
    case Kind::noTip:
        a.background = SystemColors::background();
        a.foreground = actionTint;
        a.horizontalPadding = 16;
        a.minimumHeight = 70;
        if (kind == Kind::customTip) a.outline = actionTint;
        a.rounded = kind == Kind::customTip;
        break;
    case Kind::secondary:
        // The failure look stays red whatever the state; only its text greys out.
        a.background = isFailure ? SystemColors::withOpacity(SystemColors::red(), 0.15)
                       : enabled ? SystemColors::withOpacity(secondaryColor(style), pressed ? 0.3 : 0.15)
                                 : SystemColors::secondaryBackground();
        // The disabled test comes before the failure test. A disabled failure button therefore
        // keeps its red background but greys its text.
        a.foreground = !enabled    ? SystemColors::tertiaryLabel()
                       : isFailure ? SystemColors::red()
                                   : secondaryColor(style);
        a.boldBody = true;
        break;
    case Kind::tertiary:
        a.background = SystemColors::background();
        // Without its own disabled colour a disabled tertiary button looks like an idle one.
        a.foreground = enabled && pressed ? SystemColors::withOpacity(tertiaryColor(style), 0.5)
                       : !enabled && disabledColor && disabledColor->isValid() ? *disabledColor
                                                                               : tertiaryColor(style);
        a.boldBody = true;
        break;
    }
    return a;
}

QString ButtonStyle::lookName() const {
    switch (kind) {
    case Kind::action: return QStringLiteral("action");
    case Kind::secondary: return isFailure ? QStringLiteral("secondaryFailure") : QStringLiteral("secondary");
    case Kind::tertiary: return QStringLiteral("tertiary");
    case Kind::tips: return QStringLiteral("tips");
    case Kind::customTip: return QStringLiteral("customTip");
    case Kind::noTip: return QStringLiteral("noTip");
    }
    // Reached only for a value outside the enum. The result is an empty look name.
    return {};
}

void ButtonStyle::apply(QPushButton* button) const {
    StyleSheet::setLook(button, lookName().toLatin1().constData());
    // Matches the minimumHeight that `appearance` gives: 50 for action, secondary and tertiary,
    // and 70 for the three tip kinds.
    button->setMinimumHeight(kind == Kind::action || kind == Kind::secondary || kind == Kind::tertiary ? 50 : 70);
    ButtonLabelWrap::install(button);
    button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // A click leaves the keyboard where it was (the amount being typed); Tab still reaches it.
    button->setFocusPolicy(Qt::TabFocus);
    // A tertiary button's own colours do not depend on the host's style, so they sit on
    // the button; the fallbacks come from the window's sheet.
    QString own;
    if (kind == Kind::tertiary) {
        // With an own colour and no disabled colour, the disabled state keeps the own colour. A
        // valid disabledColor adds its rule after this one and so sets the disabled text.
        if (color && color->isValid()) {
            own += QStringLiteral("QPushButton { color: %1; } QPushButton:pressed { color: %2; }")
                       .arg(StyleSheet::color(*color), StyleSheet::color(SystemColors::withOpacity(*color, 0.5)));
            if (!disabledColor)
                own += QStringLiteral(" QPushButton:disabled { color: %1; }").arg(StyleSheet::color(*color));
        }
        if (disabledColor && disabledColor->isValid())
            own += QStringLiteral(" QPushButton:disabled { color: %1; }").arg(StyleSheet::color(*disabledColor));
    }
    // Always called, even with an empty string, so a look applied later drops any tertiary colours
    // set on the button before.
    button->setStyleSheet(own);
}

} // namespace QM::UI
