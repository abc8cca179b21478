#pragma once

#include <Quillmark/Configuration.h>
#include <Quillmark/Login.h>

#include "Entry/Namespace.h"

namespace QM::Entry {

// On a device without Tap to Pay: asks the login provider for a credential (reason "first")
// and shows the payment form with it. A provider that fails ends it silently.
void fallBackToPaymentForm(const QString& subscriptionKey, const Configuration& configuration,
                           LoginProvider loginProvider, Completion completion);

} // namespace QM::Entry
