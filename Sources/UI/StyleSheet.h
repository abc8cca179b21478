#pragma once

#include <QString>

#include <Quillmark/Style.h>

class QWidget;
class QPushButton;
class QProgressBar;

namespace QM::UI {

// The one place where the host's style becomes palettes and a style sheet. Widgets
// choose a look by the property "qmStyle" ("action", "tertiary", "working", "card"...).
class StyleSheet {
public:
    static QString make(const Style& style);
    // Sets the palette and the style sheet of `root`; its children follow.
    static void apply(QWidget* root, const Style& style = Style::defaultStyle());

    // The primary button look.
    static void styleActionButton(QPushButton* button);
    // The tertiary button look; an invalid colour keeps the style's own.
    static void styleTertiaryButton(QPushButton* button, const QColor& color = {}, const QColor& disabledColor = {});
    // A determinate bar in the kit's progress colours.
    static void styleWorkingProgress(QProgressBar* bar);
    static void setLook(QWidget* widget, const char* look);
};

} // namespace QM::UI
