/*
 * Supplies the default colours, navigation bar and style, each built once on first use, and a
 * style made from one primary colour.
 */
#include <Quillmark/Style.h>

namespace QM {

const Style::Colors& Style::Colors::defaultColors() {
    // The platform's system blue.
    static const Colors colors = [] {
        Colors c;
        c.primaryColor = QColor(0, 122, 255);
        return c;
    }();
    return colors;
}

const Style::CustomNavigationBar& Style::CustomNavigationBar::defaultBar() {
    static const CustomNavigationBar bar{};
    return bar;
}

Style::Style(QColor primaryColor) {
    colors = Colors();
    // Only the primary colour changes; the other colours keep the Colors() values, not
    // defaultColors().
    colors.primaryColor = primaryColor;
}

const Style& Style::defaultStyle() {
    static const Style style{};
    return style;
}

} // namespace QM
