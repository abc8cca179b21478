#pragma once

#include <functional>
#include <memory>

#include <QUrl>

#include <Quillmark/Login.h>

#include "API/BackendClient.h"
#include "Architecture/Analytics/AnalyticsService.h"
#include "Architecture/ManualCardEntry/ManualCardEntryServices.h"
#include "Architecture/Namespace.h"
#include "Architecture/TapToPay/SaleRecorder.h"
#include "Architecture/TapToPay/SettingsUpdater.h"
#include "Architecture/TransactionDetails/TransactionDetailsEnvironment.h"
#include "Core/Clock.h"
#include "Core/Unimplemented.h"
#include "Core/UnimplementedClock.h"
#include "Core/Defaults.h"
#include "Processors/Fiserv/FiservClient.h"
#include "Processors/TriPOS/TriPOSClient.h"
#include "ProximityReader/PaymentSession/PaymentSessionClient.h"

namespace QM::Architecture::TapToPay {

// The services the Tap to Pay flow's effects call; built once per flow by the entry (the live
// values) or by a test. None falls back to a process-wide service: one never given reports
// itself by name when used. The child domains get the small part they need.
struct Environment {
    BackendClient api;
    Defaults defaults;
    PaymentSessionClient paymentSession;
    // Dismisses the kit's screens, then hands the reason to the host.
    std::function<void(DismissalReason)> dismiss;
    std::function<void(const QUrl&)> openURL;
    TriPOSClient triPOS;
    FiservClient fiserv;
    // The keyed charge's card-reference and device-data calls.
    ManualCardEntryServices manualCardEntry;
    // Every wait of the flow (minimum loading time, polling, pauses, token refresh).
    std::shared_ptr<Clock> clock = UnimplementedClock::make();
    // The support package's minimum loading time of the flow, in seconds.
    std::function<double()> minimumLoadingTime = [] {
        Unimplemented::report(QStringLiteral("TapToPay.minimumLoadingTime"));
        return 0.0;
    };
    // Sends the merchant's settings so that the latest change wins.
    std::shared_ptr<SettingsUpdater> settingsUpdater = std::make_shared<SettingsUpdater>();
    // Records the approved sales on the backend, even once the flow is over.
    std::shared_ptr<SaleRecorder> saleRecorder = std::make_shared<SaleRecorder>();
    // Where the flow's analytics events go.
    AnalyticsService analytics;

    TransactionDetails::Environment transactionDetails() const { return {api, clock}; }
};

} // namespace QM::Architecture::TapToPay
