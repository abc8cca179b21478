/*
 * Core reducer of the Tap to Pay flow, split into parts tried in order by coreReducer; the first
 * part that handles an action supplies its effect. Login runs Start, PerformLogin,
 * ReceiveLoginPreDelay, then a delayed ReceiveLoginPostDelay, which routes by the merchant's
 * status and polls while the status can change. An enabled merchant goes through SetupProcessor,
 * ReceiveProcessor, PrepareTapToPay and the reader's preparation events to ReaderReady.
 * ReaderReady pads the loading screen to its minimum time, then LoadingFinished shows the presale
 * screen and starts a token refresh timer. state.initialLoad drives the loading screen, and
 * state.loadStart measures how long it has shown.
 */
#include "Architecture/Analytics/Analytics.h"
#include "Architecture/TapToPay/LoadingStates.h"
#include "Architecture/TapToPay/TapToPayReducerParts.h"
#include "Core/Overloaded.h"

namespace QM::TapToPay {

namespace Parts {

namespace {

using Kind = Navigation::Configuration::Kind;
using Config = Navigation::Configuration;

// Labels of the loading screen, shared by the first attempt and the failed form of each step.
const QString kFetchingStatus = QStringLiteral("Fetching status\u2026");
const QString kSettingUpProcessor = QStringLiteral("Setting up processor\u2026");

void assignLoading(State& state, InitialLoad<Action>::LoadingState loading) {
    InitialLoad<Action>::assign(InitialLoad<Action>::loading(std::move(loading)), state.initialLoad);
}

void assignFinished(State& state) { InitialLoad<Action>::assign(InitialLoad<Action>::finished(), state.initialLoad); }

// A web page of the flow; left alone when the same page is already shown, so a poll does not reload it.
void showWebPage(State& state, const QString& title, const QUrl& url) {
    const auto navigation = Navigation::navigate({Config::webview({title, url})});
    if (state.navigation != navigation) state.navigation = navigation;
}

// Refusals and explicit closes both end in CloseTapToPay, which does the teardown.
std::optional<TapToPayEffect> closeEffect(DismissalReason reason) {
    return TapToPayEffect::send(Actions::CloseTapToPay{reason});
}

// Not authorized and forbidden close the flow. Other errors show a failed loading state instead.
bool isRefusal(const APIError& error) {
    return error.kind() == APIError::Kind::notAuthorized || error.kind() == APIError::Kind::forbidden;
}

// Only called after isRefusal, so anything that is not forbidden is the not authorized case.
DismissalReason refusalReason(const APIError& error) {
    return error.kind() == APIError::Kind::forbidden ? DismissalReason::forbidden : DismissalReason::notAuthorized;
}

void takeSettings(State& state) {
    const auto login = state.loginState.value();
    const auto settings = login ? login->status.settings() : std::nullopt;
    state.isTipsEnabled = settings ? settings->tipSettings.isEnabled : false;
    state.isSalesTaxEnabled = settings ? settings->salesTaxSettings.salesTaxEnabled : false;
    // The backend sends the rate in percent.
    state.taxRate = (settings ? settings->salesTaxSettings.salesTaxRate : Decimal(3)) / Decimal(100);
}

// Enrollment is checked before the other statuses. Web pages and the two waiting statuses keep
// polling the login, so the screen moves on once the backend's answer changes. notEnabled stops
// polling.
std::optional<TapToPayEffect> receiveLoginPostDelay(State& state, const LoginResponse& login, Environment& environment) {
    state.loginState.finish(Result<LoginResponse, APIError>::success(login));
    if (const auto* enrollment = login.status.needsEnrollment()) {
        showWebPage(state, QStringLiteral("Needs Enrollment"), enrollment->url);
        return Effects::pollLogin(environment);
    }
    const auto& status = login.status.success()->status;
    switch (status.kind()) {
    case Status::Kind::hasMissingInfo:
        showWebPage(state, QStringLiteral("Has Missing Info"), std::get<Status::HasMissingInfo>(status.value).url);
        return Effects::pollLogin(environment);
    case Status::Kind::merchantPendingApprovalForTapToPay:
        state.navigation = Navigation::navigate({Kind::waitingForApprovalForTapToPay});
        assignFinished(state);
        return Effects::pollLogin(environment);
    case Status::Kind::paymentEnablementRequested:
        state.navigation = Navigation::navigate({Kind::waitingForPaymentEnablement});
        assignFinished(state);
        return Effects::pollLogin(environment);
    case Status::Kind::notEnabled:
        state.navigation = Navigation::navigate({Kind::notEnabled});
        assignFinished(state);
        return std::nullopt;
    case Status::Kind::enabled:
        takeSettings(state);
        // A merchant onboarded before goes straight to processor setup, with the loading screen
        // still up. Otherwise the card education screen ends the load.
        if (environment.defaults->isPreviouslyOnboarded()) return Effects::setupProcessor();
        state.navigation = Navigation::navigate({Kind::cardEducation});
        assignFinished(state);
        return std::nullopt;
    }
    return std::nullopt;
}

// Unlike the login path, a status answer neither polls nor reads settings. Its web page is
// assigned even when it is already shown.
std::optional<TapToPayEffect> receiveStatus(State& state, const Result<Status, APIError>& result) {
    if (!result.isSuccess()) {
        // A non-refusal failure is recorded and tracked, then shown as the failed form of the
        // status loading state.
        if (isRefusal(result.error())) return closeEffect(refusalReason(result.error()));
        QM_TRACK_INTERNAL_ERROR(AnalyticsError::from(result.error()));
        state.statusState.finish(result);
        assignLoading(state, loadingState(kFetchingStatus, Actions::FetchStatus{}, true));
        return std::nullopt;
    }
    state.statusState.finish(result);
    const auto& status = result.value();
    switch (status.kind()) {
    case Status::Kind::hasMissingInfo:
        state.navigation = Navigation::navigate(
            {Config::webview({QStringLiteral("Has Missing Info"), std::get<Status::HasMissingInfo>(status.value).url})});
        return std::nullopt;
    case Status::Kind::merchantPendingApprovalForTapToPay:
        state.navigation = Navigation::navigate({Kind::waitingForApprovalForTapToPay});
        return std::nullopt;
    case Status::Kind::paymentEnablementRequested:
        state.navigation = Navigation::navigate({Kind::waitingForPaymentEnablement});
        return std::nullopt;
    case Status::Kind::notEnabled:
        state.navigation = Navigation::navigate({Kind::notEnabled});
        return std::nullopt;
    case Status::Kind::enabled: return Effects::setupProcessor();
    }
    return std::nullopt;
}

} // namespace

// Trims the path to start at "Sources/". For example, "/build/Sources/Architecture/X.cpp" becomes
// "Sources/Architecture/X.cpp". A path without "Sources/" is kept whole.
void trackInternalError(const AnalyticsError& error, const char* file, int line) {
    QString path = QString::fromUtf8(file);
    if (const auto at = path.lastIndexOf(QStringLiteral("Sources/")); at >= 0) path = path.mid(at);
    Analytics::shared().track(AnalyticsEvents::InternalError{error, path, line});
}

// Returns seconds still owed to the minimum. With a minimum of 2.0 and 1500 ms elapsed it gives
// 0.5. When loading took longer, the result is negative and the wait is skipped.
double remainingLoadingTime(const State& state, const Environment& environment, double minimum) {
    const double elapsed = static_cast<double>(state.loadStart.msecsTo(environment.clock->now())) / 1000.0;
    return minimum - elapsed;
}

// A lambda returning std::nullopt means "not handled", so coreReducer tries the next part. A
// handled action with no effect returns an empty std::optional<TapToPayEffect> instead.
Handled reduceLogin(State& state, const Action& action, Environment& environment) {
    using namespace Actions;
    return std::visit(
        overloaded{
            [&](const Start&) -> Handled {
                // The launched flag is written through the defaults right here, not through an
                // effect.
                environment.defaults->setPreviouslyLaunched(true);
                state.navigation = Navigation::navigate({Kind::loading});
                return TapToPayEffect::send(PerformLogin{LoginReason::first});
            },
            [&](const PerformLogin& a) -> Handled {
                // loadStart is reset on every login, polls included, so the minimum loading time
                // counts from the latest one.
                state.loginState.startLoading();
                assignLoading(state, loginLoadingState(false));
                state.loadStart = environment.clock->now();
                return Effects::login(environment, a.reason);
            },
            [&](const ReceiveLoginPreDelay& a) -> Handled {
                if (!a.result.isSuccess()) {
                    if (isRefusal(a.result.error())) return closeEffect(refusalReason(a.result.error()));
                    QM_TRACK_INTERNAL_ERROR(AnalyticsError::from(a.result.error()));
                    state.loginState.finish(a.result);
                    assignLoading(state, loginLoadingState(true));
                    return std::optional<TapToPayEffect>();
                }
                // A successful login waits out the rest of the minimum loading time before
                // ReceiveLoginPostDelay routes it.
                const double minimum = environment.minimumLoadingTime();
                return Effects::delayLoginResult(environment, minimum, remainingLoadingTime(state, environment, minimum),
                                                 a.result.value());
            },
            [&](const ReceiveLoginPostDelay& a) -> Handled { return receiveLoginPostDelay(state, a.login, environment); },
            [&](const FetchStatus&) -> Handled {
                state.navigation = Navigation::navigate({Kind::loading});
                assignLoading(state, loadingState(kFetchingStatus, FetchStatus{}, false));
                return Effects::fetchStatus(environment);
            },
            [&](const ReceiveStatus& a) -> Handled { return receiveStatus(state, a.result); },
            [](const auto&) -> Handled { return std::nullopt; },
        },
        action);
}

// Processor setup and reader preparation. The credential kind chooses between the triPOS path and
// the Fiserv path, both in setup and in preparation.
Handled reduceProcessor(State& state, const Action& action, Environment& environment) {
    using namespace Actions;
    return std::visit(
        overloaded{
            [&](const CardEducation&) -> Handled {
                state.navigation = Navigation::navigate({Kind::cardEducation});
                return std::optional<TapToPayEffect>();
            },
            [&](const PhoneEducation&) -> Handled {
                state.navigation = Navigation::navigate({Kind::phoneEducation});
                return std::optional<TapToPayEffect>();
            },
            [&](const FirstTimeSetup&) -> Handled {
                state.navigation = Navigation::navigate({Kind::firstTimeSetup});
                return Effects::setupProcessor();
            },
            [&](const SetupProcessor&) -> Handled {
                // The label is set before the enabled check. Without an enabled status the loading
                // screen stays as it is and nothing is set up.
                assignLoading(state, loadingState(kSettingUpProcessor, SetupProcessor{}, false));
                const auto enabled = state.enabledStatus();
                if (!enabled) return std::optional<TapToPayEffect>();
                Analytics::shared().identify(QString::number(enabled->user.id), environment.api->mode(),
                                             enabled->user.emailAddress);
                const auto& processor = enabled->integration.processor;
                if (!processor.terminal) {
                    // Nothing can be set up without a terminal: show the failure instead of waiting forever.
                    assignLoading(state, loadingState(kSettingUpProcessor, SetupProcessor{}, true));
                    QM_TRACK_INTERNAL_ERROR(AnalyticsError::from(
                        QStringLiteral("The merchant's processor has no terminal."),
                        QStringLiteral("missingTerminal")));
                    return std::optional<TapToPayEffect>();
                }
                // WorldPay credentials choose triPOS. Any other credential is read as Fiserv's.
                if (const auto* worldPay = processor.credential.worldPayCredentials()) {
                    return Effects::setupTriPOS(environment, *worldPay, *processor.terminal);
                }
                return Effects::setupFiserv(environment, *processor.credential.fiservCredentials(), *processor.terminal);
            },
            [&](const ReceiveProcessor& a) -> Handled {
                // A failed setup shows the failed form of the setup loading state, which carries
                // SetupProcessor.
                if (a.result.isSuccess()) return TapToPayEffect::send(PrepareTapToPay{});
                assignLoading(state, loadingState(kSettingUpProcessor, SetupProcessor{}, true));
                return std::optional<TapToPayEffect>();
            },
            [&](const PrepareTapToPay&) -> Handled {
                const auto enabled = state.enabledStatus();
                if (!enabled) return std::optional<TapToPayEffect>();
                if (enabled->integration.processor.credential.worldPayCredentials()) {
                    return Effects::prepareReader(environment);
                }
                return Effects::prepareFiservReader(environment);
            },
            [&](const ReceiveTapToPayPreparationEvent& a) -> Handled {
                // Progress updates the percentage. An error resets it to zero in failed form and
                // tracks the reader error when there is one. Ready is left to the preparation
                // effect, which sends ReaderReady itself.
                switch (a.event.kind()) {
                case PreparationEvent::Case::progress:
                    assignLoading(state, readerPreparationLoadingState(a.event.percent(), false));
                    break;
                case PreparationEvent::Case::error:
                    assignLoading(state, readerPreparationLoadingState(0, true));
                    if (a.event.readerError()) QM_TRACK_INTERNAL_ERROR(AnalyticsError::from(*a.event.readerError()));
                    break;
                case PreparationEvent::Case::notReady:
                case PreparationEvent::Case::ready: break;
                }
                return std::optional<TapToPayEffect>();
            },
            [&](const ReaderReady&) -> Handled {
                const double minimum = environment.minimumLoadingTime();
                return Effects::delayLoadingFinished(environment, minimum,
                                                     remainingLoadingTime(state, environment, minimum));
            },
            [&](const FirstTimeReaderReady&) -> Handled {
                // The onboarded flag is saved before the first-time pause. From then on,
                // receiveLoginPostDelay takes the merchant straight to processor setup.
                environment.defaults->setPreviouslyOnboarded(true);
                return Effects::firstTimeReaderReady(environment);
            },
            [&](const LoadingFinished&) -> Handled {
                state.navigation = Navigation::navigate({Kind::presale});
                assignFinished(state);
                auto api = environment.api;
                // The new timer is built before the old one is invalidated, so a second
                // LoadingFinished replaces the timer instead of adding one.
                auto timer = std::make_shared<RefreshTimer>(environment.clock->makeTimer(
                    std::chrono::seconds(300), true, [api] { Effects::refreshToken(api); }));
                if (state.tokenRefreshTimer) state.tokenRefreshTimer->invalidate();
                state.tokenRefreshTimer = std::move(timer);
                // The client's flag ensures the foreground observer is installed only once, across
                // repeated loads.
                if (!api->notificationsInitialized()) {
                    api->observeWillEnterForeground();
                    api->setNotificationsInitialized(true);
                }
                return std::optional<TapToPayEffect>();
            },
            [](const auto&) -> Handled { return std::nullopt; },
        },
        action);
}

Handled reduceNavigation(State& state, const Action& action, Environment& environment) {
    using namespace Actions;
    return std::visit(
        overloaded{
            [&](const CloseTapToPay& a) -> Handled {
                // Each service is torn down only if the environment holds it. The refresh timer is
                // invalidated and dropped before dismissal.
                if (environment.triPOS) environment.triPOS->deinitialize();
                if (environment.fiserv) environment.fiserv->removeNotificationObservers();
                if (state.tokenRefreshTimer) state.tokenRefreshTimer->invalidate();
                state.tokenRefreshTimer.reset();
                if (environment.dismiss) environment.dismiss(a.reason);
                return std::optional<TapToPayEffect>();
            },
            [&](const SynchronizeNavigation& a) -> Handled {
                // Leaving the transaction details screen, for example by navigating back, clears
                // the selection so it is not kept for later.
                if (state.selectedTransaction && !a.navigation.contains(Kind::transactionDetails)) {
                    state.selectedTransaction.reset();
                }
                state.navigation = a.navigation;
                return std::optional<TapToPayEffect>();
            },
            [&](const OpenURL& a) -> Handled {
                if (environment.openURL) environment.openURL(a.url);
                return std::optional<TapToPayEffect>();
            },
            [&](const ShowSupport&) -> Handled {
                state.navigation = Navigation::navigate({Kind::presale, Kind::support});
                return std::optional<TapToPayEffect>();
            },
            [](const auto&) -> Handled { return std::nullopt; },
        },
        action);
}

} // namespace Parts

// The order of parts matters: an action handled by an earlier part never reaches a later one.
TapToPayReducer coreReducer() {
    return TapToPayReducer([](State& state, const Action& action, Environment& environment) -> std::optional<TapToPayEffect> {
        for (auto part : {Parts::reduceLogin, Parts::reduceProcessor, Parts::reduceNavigation, Parts::reduceCharge,
                          Parts::reduceSale, Parts::reduceTransactions}) {
            if (auto handled = part(state, action, environment)) return std::move(*handled);
        }
        return std::nullopt;
    });
}

} // namespace QM::TapToPay
