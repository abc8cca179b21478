/*
 * Holds every setting a host can pass at start, each with a default. There are two ways to get
 * one: a shared default instance, or make, which takes every field explicitly.
 */
#pragma once

#include <optional>
#include <utility>
#include <variant>

#include <QString>

#include <Quillmark/Mode.h>
#include <Quillmark/ResponseProvider.h>
#include <Quillmark/Style.h>

namespace QM {

// Everything the host can set, passed at start.
struct Configuration {
    struct TextReceiptRegion {
        // Empty optional = the device's current region.
        std::optional<QString> region;
        // of names a region code; current leaves it empty, meaning the device's region.
        static TextReceiptRegion of(QString code) { return {std::move(code)}; }
        static TextReceiptRegion current() { return {}; }
        friend bool operator==(const TextReceiptRegion&, const TextReceiptRegion&) = default;
    };
    enum class TextReceiptPrefixRequirement { required, omitted };
    enum class CloseButtonStyle { close, signOut };

    // Mode::detect() runs at each default construction, not once; defaultConfiguration is where a
    // single detected copy is kept.
    Mode mode = Mode::detect();
    Style style = Style::defaultStyle();
    ResponseProvider responseProvider = ResponseProvider::live();
    bool shouldFallBackToPaymentForm = true;
    bool shouldConfirmClose = false;
    bool shouldCloseOnAPIError = false;
    // Text receipts default to the US region rather than the device's current one.
    TextReceiptRegion textReceiptRegion = TextReceiptRegion::of(QStringLiteral("US"));
    TextReceiptPrefixRequirement textReceiptPrefixRequirement = TextReceiptPrefixRequirement::omitted;
    CloseButtonStyle closeButtonStyle = CloseButtonStyle::close;
    bool webViewsShowControls = false;

    // Computed once per process; the mode is detected then.
    static const Configuration& defaultConfiguration();

    // The parameters follow a different order than the fields: the close button style and web-view
    // controls come before the two text-receipt settings.
    static Configuration make(Mode mode, Style style, ResponseProvider responseProvider,
                              bool shouldFallBackToPaymentForm, bool shouldConfirmClose, bool shouldCloseOnAPIError,
                              CloseButtonStyle closeButtonStyle, bool webViewsShowControls,
                              TextReceiptRegion textReceiptRegion,
                              TextReceiptPrefixRequirement textReceiptPrefixRequirement);
};

} // namespace QM
