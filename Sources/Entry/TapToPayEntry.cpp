// The Tap to Pay entries of QM and the assembly of the flow.
#include <QUuid>

#include <Quillmark/QM.h>

#include "Architecture/Analytics/Analytics.h"
#include "Architecture/Analytics/AnalyticsService.h"
#include "Architecture/TapToPay/TapToPayReducer.h"
#include "Core/Log.h"
#include "Entry/Namespace.h"
#include "Entry/PaymentFormFallback.h"
#include "Entry/Presentation.h"
#include "Entry/WebFeatureEntry.h"
#include "Processors/Fiserv/Fiserv.h"
#include "Processors/TriPOS/TriPOS.h"
#include "ProximityReader/PaymentSession/PaymentSession.h"
#include "Screens/TapToPay/TapToPayFlowController.h"
#include "Screens/TapToPay/UnsupportedScreen.h"
#include "SupportContent/PackageManager.h"
#include "SupportContent/RelativeURL.h"
#include "UI/StyleSheet.h"
#include "UI/TopViewController.h"

namespace QM::Entry {

namespace {
using Screens::TapToPayFlowController;

// What the flow's dismissal needs to know: the controller (made after the store) and whether
// the host already heard of the close.
struct FlowHandle {
    QPointer<TapToPayFlowController> controller;
    Completion completion;
    bool closed = false;
};

// A prerelease host learns of a second live flow without losing its process: the flow is
// refused with the error. A release host keeps it: the flow controller warns and the later
// flow becomes the live one.
bool refuseSecondFlow(const Configuration& configuration) {
    if (!configuration.mode.isPrerelease() || !TapToPayFlowController::activeInstance()) return false;
    Log::shared().logLines(TapToPayFlowController::singleInstanceMessage(), Log::Severity::error);
    return true;
}

// The live flow's client when it reaches the same backend as `api`, as the same user: a later flow
// logged in since, so its token is the current one. Read when asked: `api` logs in after this.
TapToPay::SaleRecorder::CurrentClient liveClientLike(const BackendClient& api) {
    return [api]() -> std::optional<BackendClient> {
        auto* live = TapToPayFlowController::activeInstance();
        if (!live || !live->store()) return std::nullopt;
        const BackendClient& client = live->store()->environment().api;
        if (client.backend() != api.backend()) return std::nullopt;
        return client;
    };
}

TapToPayFlowController* makeTapToPayFlow(const QString& subscriptionKey, const Configuration& configuration,
                                         LoginProvider loginProvider, std::optional<QString> bearerToken,
                                         Completion completion) {
    Entry::registerSupportWebView();
    Analytics::shared().reset();
    auto api =
        QuillmarkAPI::make(subscriptionKey, configuration.mode, configuration.responseProvider,
                           configuration.shouldCloseOnAPIError, std::move(bearerToken), std::move(loginProvider));
    const auto defaults = Defaults::standard();
    auto reader = std::make_shared<PaymentCardReader>(QUuid::createUuid().toString(QUuid::WithoutBraces),
                                                      std::vector<PaymentCardReader::FailureStep>{});
    auto handle = std::make_shared<FlowHandle>();
    handle->completion = std::move(completion);

    TapToPay::Environment environment;
    environment.api = BackendClient::live(std::move(api));
    environment.defaults = defaults;
    environment.paymentSession = PaymentSessionClient::live(
        std::make_shared<PaymentSession>(std::move(reader), Analytics::processorAnalytics()));
    environment.dismiss = [handle](DismissalReason reason) {
        // Every close ends here, whoever sent it: the host hears of it once, and the flow is
        // no longer the live one.
        if (handle->closed) return;
        handle->closed = true;
        if (handle->controller) handle->controller->deactivate();
        Entry::dismissPresentedFlow(handle->controller.data(), reason, handle->completion);
    };
    environment.openURL = Entry::openURLExternally;
    environment.triPOS =
        TriPOSClient::live(std::make_shared<TriPOS>(configuration.mode, Analytics::processorAnalytics()));
    environment.fiserv = FiservClient::live(std::make_shared<Fiserv>(configuration.mode));
    environment.manualCardEntry = ManualCardEntryServices::live();
    environment.clock = SystemClock::shared();
    environment.minimumLoadingTime = [] {
        const auto minimum =
            SupportContent::Package::Manager::shared().minimumDuration(SupportContent::LoadingFlow::tapToPay);
        return static_cast<double>(minimum.count()) / 1000.0;
    };
    // The process-wide wrapper, not owned by the flow.
    environment.analytics = AnalyticsService::liveShared();

    const bool launchedBefore = defaults.isPreviouslyLaunched();
    auto initial = TapToPay::State::initial(launchedBefore);
    initial.isPreviouslyOnboarded = defaults.isPreviouslyOnboarded();
    initial.hasShownTipsAlert = defaults.hasShownTipsAlert();
    auto store = Screens::TapToPayStore::make(std::move(initial), TapToPay::loggingActions(TapToPay::reducer()),
                                              std::move(environment));
    // However the flow ends (the host deleting it, the application quitting), its kept sales
    // get their last sync, with the credentials current when it is sent.
    TapToPay::SaleRecorder::follow(store->environment().saleRecorder, store->environment().api,
                                   store->makeSender().lifetime, liveClientLike(store->environment().api));
    if (launchedBefore) store->send(TapToPay::Actions::PerformLogin{LoginReason::first});

    auto* controller = new TapToPayFlowController(store, configuration);
    handle->controller = controller;
    UI::StyleSheet::apply(controller, configuration.style);
    controller->setDismissesOnEscape(false); // the flow closes through its own Close
    return controller;
}

void presentTapToPayFlow(const QString& subscriptionKey, const Configuration& configuration,
                         LoginProvider loginProvider, Completion completion) {
    UI::ViewController* top = UI::topViewController();
    if (!top) return;
    top->present(makeTapToPayFlow(subscriptionKey, configuration, std::move(loginProvider), std::nullopt,
                                  std::move(completion)));
}
} // namespace
} // namespace QM::Entry

namespace QM {

using namespace QM::Entry;

void startTapToPay(const QString& subscriptionKey, const Configuration& configuration, LoginProvider loginProvider,
                   Completion completion) {
    Log::shared().log(QStringLiteral("*** Starting with mode: ") + configuration.mode.description(),
                      Log::Severity::info);
    if (refuseSecondFlow(configuration)) return;
    if (supportsTapToPay()) {
        // The content host is judged by the mode the host gave, as every other host is.
        SupportContent::RelativeURL::useHostMode(configuration.mode);
        SupportContent::Package::Manager::shared();
        presentTapToPayFlow(subscriptionKey, configuration, std::move(loginProvider), std::move(completion));
        return;
    }
    if (configuration.shouldFallBackToPaymentForm) {
        Entry::fallBackToPaymentForm(subscriptionKey, configuration, std::move(loginProvider), std::move(completion));
        return;
    }
    Entry::presentModally(new Screens::UnsupportedScreen(Screens::UnsupportedScreen::LaunchSource::tapToPay),
                          configuration);
}

QWidget* makeTapToPayController(const QString& subscriptionKey, const Configuration& configuration,
                                LoginProvider loginProvider, std::optional<QString> bearerToken,
                                Completion completion) {
    if (refuseSecondFlow(configuration)) return nullptr;
    return makeTapToPayFlow(subscriptionKey, configuration, std::move(loginProvider), std::move(bearerToken),
                            std::move(completion));
}
} // namespace QM
