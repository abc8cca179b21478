// The web entries of QM: each makes or starts one web feature.
#include <Quillmark/QM.h>

#include "Entry/Namespace.h"
#include "Entry/WebFeatureEntry.h"
#include "UI/ViewController.h"

namespace QM::Entry {

namespace {
using Kind = WebFeatureConfiguration::Kind;

// Builds the feature's own client and store with the login already sent, but presents nothing; the
// caller places the returned screen itself. The four make entries below differ from the start
// entries only in this.
QWidget* make(Kind kind, const QString& subscriptionKey, const LoginCredential& loginCredential,
              const Configuration& configuration, Completion completion) {
    return Entry::makeWebFeatureFlow(kind, subscriptionKey, loginCredential, configuration, std::move(completion));
}
} // namespace
} // namespace QM::Entry

namespace QM {

using namespace QM::Entry;

// Presents the payment form full screen over the host's window through startWebFeature; each start
// entry here differs only in the Kind it passes.
void startPaymentForm(const QString& subscriptionKey, const LoginCredential& loginCredential,
                      const Configuration& configuration, Completion completion) {
    Entry::startWebFeature(Kind::paymentForm, subscriptionKey, loginCredential, configuration, std::move(completion));
}

// Same path as the payment form: only the WebFeatureConfiguration built from Kind::invoicing sets
// the feature apart, in both the reducer and the flow controller.
void startInvoicing(const QString& subscriptionKey, const LoginCredential& loginCredential,
                    const Configuration& configuration, Completion completion) {
    Entry::startWebFeature(Kind::invoicing, subscriptionKey, loginCredential, configuration, std::move(completion));
}

void startCheckoutPages(const QString& subscriptionKey, const LoginCredential& loginCredential,
                        const Configuration& configuration, Completion completion) {
    Entry::startWebFeature(Kind::checkoutPages, subscriptionKey, loginCredential, configuration, std::move(completion));
}

// The full feature takes the same path; every login the client asks for is answered with the
// credential given here, unchanged.
void startFullQuillmark(const QString& subscriptionKey, const LoginCredential& loginCredential,
                        const Configuration& configuration, Completion completion) {
    Entry::startWebFeature(Kind::fullQuillmark, subscriptionKey, loginCredential, configuration, std::move(completion));
}

// Returns the payment form unpresented; the completion still hears of a close once, after the
// feature's screens were taken away.
QWidget* makePaymentFormViewController(const QString& subscriptionKey, const LoginCredential& loginCredential,
                                       const Configuration& configuration, Completion completion) {
    return make(Kind::paymentForm, subscriptionKey, loginCredential, configuration, std::move(completion));
}

QWidget* makeInvoicingViewController(const QString& subscriptionKey, const LoginCredential& loginCredential,
                                     const Configuration& configuration, Completion completion) {
    return make(Kind::invoicing, subscriptionKey, loginCredential, configuration, std::move(completion));
}

// Each call makes a new client and store and resets the shared analytics, so two controllers made
// here never share a store.
QWidget* makeCheckoutPagesViewController(const QString& subscriptionKey, const LoginCredential& loginCredential,
                                         const Configuration& configuration, Completion completion) {
    return make(Kind::checkoutPages, subscriptionKey, loginCredential, configuration, std::move(completion));
}

QWidget* makeFullQuillmarkViewController(const QString& subscriptionKey, const LoginCredential& loginCredential,
                                         const Configuration& configuration, Completion completion) {
    return make(Kind::fullQuillmark, subscriptionKey, loginCredential, configuration, std::move(completion));
}
} // namespace QM
