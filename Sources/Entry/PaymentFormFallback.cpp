#include "Entry/PaymentFormFallback.h"

#include <qcoro/qcorotask.h>

#include "Core/Log.h"
#include "Entry/Presentation.h"
#include "Screens/TapToPay/UnsupportedScreen.h"

namespace QM::Entry {

namespace {
// Parameters are copied into the coroutine frame: the task outlives the call.
QCoro::Task<> fallBack(QString subscriptionKey, Configuration configuration, LoginProvider loginProvider,
                       Completion completion) {
    Q_UNUSED(subscriptionKey);
    Q_UNUSED(completion);
    auto asking = loginProvider(LoginReason::first);
    const auto credential = co_await std::move(asking);
    if (!credential.isSuccess()) co_return;
    // This build has no payment form: the merchant learns that the device cannot take
    // Tap to Pay, as without the fallback.
    Log::shared().log(QStringLiteral("*** The payment form is not part of this build."), Log::Severity::warning);
    presentModally(new Screens::UnsupportedScreen(Screens::UnsupportedScreen::LaunchSource::tapToPay), configuration);
}
} // namespace

void fallBackToPaymentForm(const QString& subscriptionKey, const Configuration& configuration,
                           LoginProvider loginProvider, Completion completion) {
    fallBack(subscriptionKey, configuration, std::move(loginProvider), std::move(completion));
}

} // namespace QM::Entry
