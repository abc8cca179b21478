/*
 * Describes the host's look for the kit's screens. A palette requires only primaryColor and leaves
 * the other colors optional. An optional custom navigation bar adds appearances for each bar state
 * and factories that build the bar and toolbar widgets.
 */
#pragma once

#include <functional>
#include <optional>
#include <utility>

#include <QColor>

// A forward declaration is enough here, since QWidget appears only as a pointer in the factory
// signature.
class QWidget;

namespace QM {

// The host's visual style, applied to every screen of the kit.
struct Style {
    struct Colors {
        QColor primaryColor;
        std::optional<QColor> actionButtonColor;
        std::optional<QColor> secondaryButtonColor;
        std::optional<QColor> tertiaryButtonColor;
        std::optional<QColor> linkColor;
        std::optional<QColor> progressColor;
        std::optional<QColor> progressTrackColor;
        std::optional<QColor> confettiColor;

        static const Colors& defaultColors();
        friend bool operator==(const Colors&, const Colors&) = default;
    };

    struct NavigationBarAppearance {
        std::optional<QColor> backgroundColor;
        std::optional<QColor> titleColor;
        std::optional<QColor> buttonColor;
        friend bool operator==(const NavigationBarAppearance&, const NavigationBarAppearance&) = default;
    };

    // Makes the navigation bar or toolbar widget in place of the kit's own.
    using WidgetFactory = std::function<QWidget*(QWidget* parent)>;

    struct CustomNavigationBar {
        std::optional<NavigationBarAppearance> standardAppearance;
        std::optional<NavigationBarAppearance> compactAppearance;
        std::optional<NavigationBarAppearance> scrollEdgeAppearance;
        std::optional<NavigationBarAppearance> compactScrollEdgeAppearance;
        // Each factory receives the parent the kit provides, so the widget it returns is created
        // with that parent.
        WidgetFactory navigationBarClass;
        WidgetFactory toolbarClass;

        // CustomNavigationBar has no operator== because std::function cannot be compared. For the
        // same reason Style is not comparable either.
        static const CustomNavigationBar& defaultBar();
    };

    // Each default-constructed Style copies the shared default palette.
    Colors colors = Colors::defaultColors();
    std::optional<CustomNavigationBar> customNavigationBar;

    Style() = default;
    Style(Colors colors, std::optional<CustomNavigationBar> customNavigationBar)
        : colors(std::move(colors)), customNavigationBar(std::move(customNavigationBar)) {}
    // explicit stops a bare QColor from silently converting into a Style.
    explicit Style(QColor primaryColor);

    static const Style& defaultStyle();
};

} // namespace QM
