#pragma once

#include <optional>

#include <QColor>
#include <QString>

#include <Quillmark/Style.h>

#include "UI/Namespace.h"

class QPushButton;

namespace QM::UI {

// One of the kit's six button looks. A screen picks one for a button with `apply`; the
// colours come from the host's style through the style sheet (StyleSheet), so the look
// knows nothing of the screen.
struct ButtonStyle {
    enum class Kind { action, secondary, tertiary, tips, customTip, noTip };

    Kind kind = Kind::action;
    bool isFailure = false;              // secondary: the red failure look
    std::optional<QColor> color;         // tertiary: in place of the style's tertiary colour
    std::optional<QColor> disabledColor; // tertiary: the text colour while disabled

    static ButtonStyle action() { return {Kind::action, false, std::nullopt, std::nullopt}; }
    static ButtonStyle secondary(bool isFailure = false) {
        return {Kind::secondary, isFailure, std::nullopt, std::nullopt};
    }
    static ButtonStyle tertiary(std::optional<QColor> color = std::nullopt,
                                std::optional<QColor> disabledColor = std::nullopt) {
        return {Kind::tertiary, false, color, disabledColor};
    }
    static ButtonStyle tips() { return {Kind::tips, false, std::nullopt, std::nullopt}; }
    static ButtonStyle customTip() { return {Kind::customTip, false, std::nullopt, std::nullopt}; }
    static ButtonStyle noTip() { return {Kind::noTip, false, std::nullopt, std::nullopt}; }

    // What a button of this look shows in one state.
    struct Appearance {
        QColor background;
        QColor foreground;
        std::optional<QColor> outline; // 2 points wide, following the rounded corners
        bool rounded = true;           // corner radius 14
        int minimumHeight = 50;
        int horizontalPadding = 0;
        bool boldBody = false; // the body font in bold; otherwise the font is inherited
        friend bool operator==(const Appearance&, const Appearance&) = default;
    };
    Appearance appearance(const Style& style, bool enabled, bool pressed) const;

    // Gives `button` this look; the colours follow the style applied to its window.
    void apply(QPushButton* button) const;
    // The name of the look in the style sheet ("action", "secondaryFailure"...).
    QString lookName() const;

    friend bool operator==(const ButtonStyle&, const ButtonStyle&) = default;

    static QColor primary(const Style& style);
    static QColor actionColor(const Style& style);
    static QColor secondaryColor(const Style& style);
    QColor tertiaryColor(const Style& style) const;
};

} // namespace QM::UI
