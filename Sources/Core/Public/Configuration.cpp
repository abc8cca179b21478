/*
 * Holds the shared default configuration and a factory that builds one from every setting.
 */
#include <Quillmark/Configuration.h>

namespace QM {

const Configuration& Configuration::defaultConfiguration() {
    // Built once, on the first call, from Configuration{}; every later call returns the same
    // object.
    static const Configuration configuration{};
    return configuration;
}

Configuration Configuration::make(Mode mode, Style style, ResponseProvider responseProvider,
                                  bool shouldFallBackToPaymentForm, bool shouldConfirmClose, bool shouldCloseOnAPIError,
                                  CloseButtonStyle closeButtonStyle, bool webViewsShowControls,
                                  TextReceiptRegion textReceiptRegion,
                                  TextReceiptPrefixRequirement textReceiptPrefixRequirement) {
    // Starts from the mode, so a member not set below keeps the value Configuration{mode} gives
    // it.
    Configuration c{mode};
    c.style = std::move(style);
    c.responseProvider = std::move(responseProvider);
    c.shouldFallBackToPaymentForm = shouldFallBackToPaymentForm;
    c.shouldConfirmClose = shouldConfirmClose;
    c.shouldCloseOnAPIError = shouldCloseOnAPIError;
    c.closeButtonStyle = closeButtonStyle;
    c.webViewsShowControls = webViewsShowControls;
    c.textReceiptRegion = std::move(textReceiptRegion);
    c.textReceiptPrefixRequirement = textReceiptPrefixRequirement;
    return c;
}

} // namespace QM
