/*
 * Reduces the actions that log in and fetch the merchant's status, then routes the flow by that
 * status. Start shows the loading screen and sends PerformLogin, which records when loading began
 * and runs the login. The answer comes back first as ReceiveLoginPreDelay, then, after being held
 * until the minimum loading time has passed, as ReceiveLoginPostDelay. Waiting and enrolment
 * screens ask for the login again, and failedPolls, shared by the failure and success paths, sets
 * how long each poll waits. FetchStatus and ReceiveStatus route the same statuses without polling
 * or holding the answer back.
 */
#include <algorithm>
#include <chrono>

#include "Architecture/Namespace.h"
#include "Architecture/TapToPay/LoadingStates.h"
#include "Architecture/TapToPay/TapToPayReduce.h"

namespace QM::Architecture::TapToPay {

namespace {

using Kind = Navigation::Configuration::Kind;
using Config = Navigation::Configuration;
using Reduce::assignFinished;
using Reduce::assignLoading;

// The title of the status fetch's loading state, both while the fetch runs and after it fails;
// each state carries FetchStatus as its action.
const QString kFetchingStatus = QStringLiteral("Fetching status\u2026");

// A web page of the flow; left alone when the same page is already shown, so a poll does not reload it.
void showWebPage(State& state, const QString& title, const QUrl& url) {
    const auto navigation = Navigation::navigate({Config::webview({title, url})});
    if (state.navigation != navigation) state.navigation = navigation;
}

// Copies the tip and sales-tax settings from the finished login. With no login or no settings,
// tips and tax are off and the rate is 3 / 100 = 0.03; a sent rate of 8.25 becomes 0.0825.
void takeSettings(State& state) {
    const auto login = state.loginState.value();
    const auto settings = login ? login->status.settings() : std::nullopt;
    state.isTipsEnabled = settings ? settings->tipSettings.isEnabled : false;
    state.isSalesTaxEnabled = settings ? settings->salesTaxSettings.salesTaxEnabled : false;
    // The backend sends the rate in percent.
    state.taxRate = (settings ? settings->salesTaxSettings.salesTaxRate : Decimal(3)) / Decimal(100);
}

// The waiting and enrolment screens ask for the login again every 3 s; after failed polls
// (a lost connection) each wait doubles, up to a minute, so the screen moves on once the
// backend answers again without asking it too often while it does not.
constexpr std::chrono::milliseconds kPollInterval{3000};
constexpr std::chrono::milliseconds kLongestPollInterval{60000};

// Doubles 3 s once per failed poll and caps the result. 0 failures give 3000 ms, 1 gives 6000, 4
// give 48000, and 5 would give 96000 but yield 60000. The loop stops at the cap, so a large count
// does no further doublings.
std::chrono::milliseconds pollInterval(int failedPolls) {
    auto interval = kPollInterval;
    for (int i = 0; i < failedPolls && interval < kLongestPollInterval; ++i) interval *= 2;
    return std::min(interval, kLongestPollInterval);
}

// Reads failedPolls as it is now, so a failure must be counted before this is called, as the
// failed-login path does.
Reduced poll(const State& state, Environment& environment) {
    return Effects::pollLogin(environment, pollInterval(state.failedPolls));
}

// Only a stack of exactly one page of these kinds counts; with any page pushed above it, a failed
// login does not poll.
bool isPollingScreen(const Navigation& navigation) {
    const auto& stack = navigation.stack();
    if (stack.size() != 1) return false;
    const auto kind = stack.front().kind;
    return kind == Kind::webview || kind == Kind::waitingForApprovalForTapToPay ||
           kind == Kind::waitingForPaymentEnablement;
}

} // namespace

Reduced reduce(State& state, const Actions::Start&, Environment& environment) {
    state.navigation = Navigation::navigate({Kind::loading});
    return TapToPayEffect::merge(Effects::setPreviouslyLaunched(environment),
                                 TapToPayEffect::send(Actions::PerformLogin{LoginReason::first}));
}

// loadStart is the point from which the minimum loading time is measured once the answer arrives.
Reduced reduce(State& state, const Actions::PerformLogin& action, Environment& environment) {
    state.loginState.startLoading();
    assignLoading(state, loginLoadingState(false));
    state.loadStart = environment.clock->now();
    return Effects::login(environment, action.reason);
}

Reduced reduce(State& state, const Actions::ReceiveLoginPreDelay& action, Environment& environment) {
    if (!action.result.isSuccess()) {
        // On a refusal, Reduce::closeOnRefusal's effect is returned before the result is recorded
        // or tracked.
        if (auto close = Reduce::closeOnRefusal(action.result.error())) return close;
        state.loginState.finish(action.result);
        assignLoading(state, loginLoadingState(true));
        auto tracked = QM_TRACK_INTERNAL_ERROR(environment, AnalyticsError::from(action.result.error()));
        // Off a polling screen, the failure is only tracked and failedPolls stays as it was.
        if (!isPollingScreen(state.navigation)) return tracked;
        // The screen stays; only the next poll can move it on.
        ++state.failedPolls;
        return TapToPayEffect::merge(std::move(tracked), poll(state, environment));
    }
    // A successful answer is held for whatever part of the minimum loading time has not yet
    // passed.
    const double minimum = environment.minimumLoadingTime();
    return Effects::delayLoginResult(environment, minimum, Reduce::remainingLoadingTime(state, environment, minimum),
                                     action.result.value());
}

Reduced reduce(State& state, const Actions::ReceiveLoginPostDelay& action, Environment& environment) {
    const auto& login = action.login;
    state.loginState.finish(Result<LoginResponse, APIError>::success(login));
    // Any answer that gets this far resets the backoff, so the next poll waits 3 s again.
    state.failedPolls = 0;
    if (const auto* enrollment = login.status.needsEnrollment()) {
        showWebPage(state, QStringLiteral("Needs Enrollment"), enrollment->url);
        return poll(state, environment);
    }
    // A login that does not need enrollment is read as a success from here on.
    const auto& status = login.status.success()->status;
    switch (status.kind()) {
    case Status::Kind::hasMissingInfo:
        showWebPage(state, QStringLiteral("Has Missing Info"), std::get<Status::HasMissingInfo>(status.value).url);
        return poll(state, environment);
    case Status::Kind::merchantPendingApprovalForTapToPay:
        state.navigation = Navigation::navigate({Kind::waitingForApprovalForTapToPay});
        assignFinished(state);
        return poll(state, environment);
    case Status::Kind::paymentEnablementRequested:
        state.navigation = Navigation::navigate({Kind::waitingForPaymentEnablement});
        assignFinished(state);
        return poll(state, environment);
    case Status::Kind::notEnabled:
        state.navigation = Navigation::navigate({Kind::notEnabled});
        assignFinished(state);
        return std::nullopt;
    case Status::Kind::enabled:
        takeSettings(state);
        // An onboarded merchant goes straight to the processor setup and the loading screen stays;
        // otherwise card education is shown first and loading ends.
        if (state.isPreviouslyOnboarded) return Effects::setupProcessor();
        state.navigation = Navigation::navigate({Kind::cardEducation});
        assignFinished(state);
        return std::nullopt;
    }
    return std::nullopt;
}

Reduced reduce(State& state, const Actions::FetchStatus&, Environment& environment) {
    state.navigation = Navigation::navigate({Kind::loading});
    assignLoading(state, loadingState(kFetchingStatus, Actions::FetchStatus{}, false));
    return Effects::fetchStatus(environment);
}

Reduced reduce(State& state, const Actions::ReceiveStatus& action, Environment& environment) {
    const auto& result = action.result;
    if (!result.isSuccess()) {
        if (auto close = Reduce::closeOnRefusal(result.error())) return close;
        // The failed state keeps the same title and FetchStatus action with its flag set. No poll
        // follows, unlike a failed login on a polling screen.
        state.statusState.finish(result);
        assignLoading(state, loadingState(kFetchingStatus, Actions::FetchStatus{}, true));
        return QM_TRACK_INTERNAL_ERROR(environment, AnalyticsError::from(result.error()));
    }
    state.statusState.finish(result);
    const auto& status = result.value();
    switch (status.kind()) {
    case Status::Kind::hasMissingInfo:
        state.navigation = Navigation::navigate({Config::webview(
            {QStringLiteral("Has Missing Info"), std::get<Status::HasMissingInfo>(status.value).url})});
        return std::nullopt;
    case Status::Kind::merchantPendingApprovalForTapToPay:
        state.navigation = Navigation::navigate({Kind::waitingForApprovalForTapToPay});
        return std::nullopt;
    case Status::Kind::paymentEnablementRequested:
        state.navigation = Navigation::navigate({Kind::waitingForPaymentEnablement});
        return std::nullopt;
    case Status::Kind::notEnabled: state.navigation = Navigation::navigate({Kind::notEnabled}); return std::nullopt;
    // Unlike the login path, enabled goes to the processor setup regardless of onboarding and
    // without reading the settings.
    case Status::Kind::enabled: return Effects::setupProcessor();
    }
    return std::nullopt;
}

} // namespace QM::Architecture::TapToPay
