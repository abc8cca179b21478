/*
 * Runs the fallback from Tap to Pay to the payment form as a coroutine: it awaits a credential
 * from the host's login provider and, on success, starts the payment-form web feature with it.
 */
#include "Entry/PaymentFormFallback.h"

#include <qcoro/qcorotask.h>

#include "Core/HostCall.h"
#include "Entry/Namespace.h"
#include "Entry/WebFeatureEntry.h"

namespace QM::Entry {

namespace {
// Parameters are copied into the coroutine frame: the task outlives the call.
QCoro::Task<> fallBack(QString subscriptionKey, Configuration configuration, LoginProvider loginProvider,
                       Completion completion) {
    // Only the call into the provider runs under the host-call guard; the guard ends before the
    // await, so it never spans a suspension.
    auto asking = [&] {
        const Core::HostCall host;
        return loginProvider(LoginReason::first);
    }();
    const auto credential = co_await std::move(asking);
    if (!credential.isSuccess()) co_return;
    startWebFeature(WebFeatureConfiguration::Kind::paymentForm, subscriptionKey, credential.value(), configuration,
                    std::move(completion));
}
} // namespace

void fallBackToPaymentForm(const QString& subscriptionKey, const Configuration& configuration,
                           LoginProvider loginProvider, Completion completion) {
    fallBack(subscriptionKey, configuration, std::move(loginProvider), std::move(completion));
}

} // namespace QM::Entry
