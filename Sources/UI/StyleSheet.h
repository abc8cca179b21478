#pragma once

#include <QString>
#include <QStringList>

#include <Quillmark/Style.h>

#include "UI/Namespace.h"

class QWidget;
class QProgressBar;

namespace QM::UI {

// The one place where the host's style becomes palettes and a style sheet. Widgets
// choose a look by the property "qmStyle" ("working", "card"...); buttons take theirs
// from ButtonStyle.
class StyleSheet {
public:
    static QString make(const Style& style);
    // Sets the palette and the style sheet of `root`; its children follow.
    static void apply(QWidget* root, const Style& style = Style::defaultStyle());

    // A determinate bar in the kit's progress colours.
    static void styleWorkingProgress(QProgressBar* bar);
    // A colour as the style sheet writes it.
    static QString color(const QColor& c);
    // The ring that marks the control with the keyboard: a deep shade of the primary colour,
    // which shows on the primary fill as well as on white.
    static QColor ringColor(const QColor& primary);
    static void setLook(QWidget* widget, const char* look);
    // The looks a button of the kit may take: the six button styles (ButtonStyle) and the
    // looks of bar items, links, keypad keys and the toggle switch.
    static const QStringList& buttonLooks();
};

} // namespace QM::UI
