/*
 * Maps each web feature kind to its fixed traits. They are built once as function-local statics
 * and returned by reference, so a caller may keep the reference. A Kind value with no case in the
 * switch falls back to the payment form's traits.
 */
#include "Architecture/WebFeature/WebFeatureKind.h"

#include "Architecture/Namespace.h"

namespace QM::Architecture::WebFeature {

const KindTraits& traits(Kind kind) {
    using URLs = LoginResponse::WebFeatureURLs;
    using Flow = SupportContent::LoadingFlow;
    // Fields in KindTraits order. These are the loading title, icon and page set key, then the
    // login entry point and the flow used for the minimum loading time. Last come the member of
    // the login's URLs that holds this page and the page title.
    static const KindTraits paymentForm{QStringLiteral("Loading Payment Link"),
                                        QStringLiteral("paymentsIcon"),
                                        QStringLiteral("loading-payment-link"),
                                        LoginEntryPoint::paymentLink,
                                        Flow::paymentForm,
                                        &URLs::paymentForm,
                                        QStringLiteral("Payment Link")};
    static const KindTraits invoicing{QStringLiteral("Loading Invoices"),
                                      QStringLiteral("invoicingIcon"),
                                      QStringLiteral("loading-invoicing"),
                                      LoginEntryPoint::invoicing,
                                      Flow::invoicing,
                                      &URLs::invoicing,
                                      QStringLiteral("Invoicing")};
    static const KindTraits fullQuillmark{QStringLiteral("Loading Dashboard"),
                                          QStringLiteral("fullQuillmarkIcon"),
                                          QStringLiteral("loading-full-quillmark"),
                                          LoginEntryPoint::fullQuillmark,
                                          Flow::fullQuillmark,
                                          &URLs::fullQuillmark,
                                          QStringLiteral("Quillmark")};
    static const KindTraits checkoutPages{QStringLiteral("Loading Checkout Pages"),
                                          QStringLiteral("checkoutPagesIcon"),
                                          QStringLiteral("loading-checkout-pages"),
                                          LoginEntryPoint::checkoutPages,
                                          Flow::checkoutPages,
                                          &URLs::checkoutPages,
                                          QStringLiteral("Checkout Pages")};
    // A new Kind needs both a table entry and a case here; without a case it gets the payment
    // form's traits.
    switch (kind) {
    case Kind::paymentForm: return paymentForm;
    case Kind::invoicing: return invoicing;
    case Kind::fullQuillmark: return fullQuillmark;
    case Kind::checkoutPages: return checkoutPages;
    }
    // Reached only by a value outside the enum's named cases.
    return paymentForm;
}

} // namespace QM::Architecture::WebFeature
