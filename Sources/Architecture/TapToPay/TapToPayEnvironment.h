#pragma once

#include <functional>
#include <memory>

#include <QUrl>

#include <Quillmark/Login.h>

#include "API/QuillmarkAPI.h"
#include "Architecture/Analytics/Analytics.h"
#include "Architecture/ManualCardEntry/ManualCardEntryServices.h"
#include "Architecture/TapToPay/SettingsUpdater.h"
#include "Architecture/TransactionDetails/TransactionDetailsEnvironment.h"
#include "Core/Clock.h"
#include "Core/Defaults.h"
#include "Processors/Fiserv/Fiserv.h"
#include "Processors/TriPOS/TriPOS.h"
#include "ProximityReader/PaymentSession/PaymentSession.h"

namespace QM::TapToPay {

// The services the Tap to Pay flow's effects call; built once per flow. The child domains get
// the small part they need.
struct Environment {
    std::shared_ptr<QuillmarkAPI> api;
    std::shared_ptr<Defaults> defaults;
    std::shared_ptr<PaymentSession> paymentSession;
    // Dismisses the kit's screens, then hands the reason to the host.
    std::function<void(DismissalReason)> dismiss;
    std::function<void(const QUrl&)> openURL;
    std::shared_ptr<TriPOS> triPOS;
    std::shared_ptr<Fiserv> fiserv;
    // Every wait of the flow (minimum loading time, polling, pauses, token refresh).
    std::shared_ptr<Clock> clock = SystemClock::shared();
    // The support package's minimum loading time of the flow, in seconds.
    std::function<double()> minimumLoadingTime = defaultMinimumLoadingTime;
    // Sends the merchant's settings so that the latest change wins.
    std::shared_ptr<SettingsUpdater> settingsUpdater = std::make_shared<SettingsUpdater>();
    // Where the flow's analytics events go: the kit's shared wrapper unless a test gives its own.
    std::shared_ptr<Analytics> analytics = sharedAnalytics();
    // The keyed charge's card-reference and device-data calls.
    ManualCardEntryServices manualCardEntry = ManualCardEntryServices::live();

    TransactionDetails::Environment transactionDetails() const { return {api, clock}; }

    static double defaultMinimumLoadingTime();
    static std::shared_ptr<Analytics> sharedAnalytics();
};

} // namespace QM::TapToPay
