/*
 * Drives one web feature. PerformLogin notes the start time, shows the kind's loading screen and
 * logs in. A successful login waits out the rest of the support package's minimum loading time,
 * then GoToURL ends the loading and opens the page from the login's URLs. A failed login shows a
 * loading screen that again offers PerformLogin. The kind is fixed when the reducer is built.
 */
#include "Architecture/WebFeature/WebFeatureReducer.h"

#include <algorithm>

#include "Architecture/Namespace.h"
#include "Core/TextMasking.h"

namespace QM::Architecture::WebFeature {

namespace {

using Handled = std::optional<Effect<Action>>;
using LoadingState = InitialLoad<Action>::LoadingState;

// The kind's title, icon and page set key, with PerformLogin as its action. It differs from the
// failure screen in its texts, its icon and the boolean after the action.
LoadingState kindLoadingState(Kind kind) {
    const auto& t = traits(kind);
    return LoadingState{t.loadingTitle, t.icon,       std::nullopt, Actions::PerformLogin{},
                        false,          std::nullopt, t.pageSetKey};
}

LoadingState loginFailureLoadingState() {
    return LoadingState{QStringLiteral("Loading\u2026"), std::nullopt, QStringLiteral("Logging in\u2026"),
                        Actions::PerformLogin{},         true,         std::nullopt,
                        QStringLiteral("loading-login")};
}

Handled reduce(State&, const Actions::CloseWebFeature& a, Environment& environment, Kind) {
    // Dismissed as the action runs: the host hears of it once the screens are gone.
    return Effect<Action>::fireAndForget([dismiss = environment.dismiss, reason = a.reason] {
        if (dismiss) dismiss(reason);
    });
}

Handled reduce(State& state, const Actions::ReceiveLogin& a, Environment& environment, Kind kind) {
    if (a.result.isFailure()) {
        // No effect is started; the screen waits for its PerformLogin.
        InitialLoad<Action>::assign(InitialLoad<Action>::loading(loginFailureLoadingState()), state.initialLoad);
        return std::nullopt;
    }
    // Time since PerformLogin on the environment clock. With a 2 s minimum and 500 ms elapsed, the
    // page waits 1.5 s. With 3 s elapsed the delay is negative and is clamped to zero in
    // showFeature.
    const auto elapsed = std::chrono::duration_cast<Clock::Duration>(
        std::chrono::milliseconds(state.loadStart.msecsTo(environment.clock->now())));
    const auto minimum = environment.minimumDuration(traits(kind).minimumDuration);
    return Effects::showFeature(environment, kind, a.result.value(), minimum - elapsed);
}

Handled reduce(State& state, const Actions::GoToURL& a, Environment&, Kind) {
    InitialLoad<Action>::assign(InitialLoad<Action>::finished(), state.initialLoad);
    // Loading ends whether or not a URL came.
    if (a.url) state.navigation.append(Navigation::feature(*a.url));
    return std::nullopt;
}

Handled reduce(State& state, const Actions::PerformLogin&, Environment& environment, Kind kind) {
    // Taken before the login starts, so the elapsed time includes the login's own duration.
    state.loadStart = environment.clock->now();
    InitialLoad<Action>::assign(InitialLoad<Action>::loading(kindLoadingState(kind)), state.initialLoad);
    return Effects::login(environment, traits(kind).entryPoint);
}

} // namespace

WebFeatureReducer reducer(const WebFeatureConfiguration& feature) {
    // Each action goes to the overload of reduce for its case, with the kind captured by value.
    return WebFeatureReducer([kind = feature.kind](State& state, const Action& action, Environment& environment) {
        return std::visit([&](const auto& a) { return reduce(state, a, environment, kind); }, action);
    });
}

std::optional<QUrl> pageURL(const LoginResponse& response, Kind kind, const std::optional<QString>& token) {
    // Selects this kind's URL; if it is missing, there is no page.
    const auto& url = response.webFeatureURLs.*traits(kind).url;
    if (!url) return std::nullopt;
    return replacingAuthQueryItem(*url, token);
}

namespace Effects {

Effect<Action> login(const Environment& environment, LoginEntryPoint entryPoint) {
    return Effect<Action>::task([api = environment.api, entryPoint](Sender<Action> send) -> QCoro::Task<> {
        auto result = co_await api.login(LoginReason::first, entryPoint, send.lifetime);
        send(Actions::ReceiveLogin{std::move(result)});
    });
}

Effect<Action> showFeature(const Environment& environment, Kind kind, LoginResponse response, Clock::Duration delay) {
    return Effect<Action>::task([api = environment.api, clock = environment.clock, kind, response = std::move(response),
                                 delay](Sender<Action> send) -> QCoro::Task<> {
        // A negative delay, when the login took longer than the minimum, becomes zero.
        co_await clock->sleep(std::max(delay, Clock::Duration::zero()), send.lifetime);
        // The token is read after the wait: a renewal during it is the one the page gets.
        const auto token = api.bearerToken();
        // The token is revealed as plain text only for building the URL; without a token, nullopt
        // is passed on.
        send(Actions::GoToURL{pageURL(response, kind, token ? std::optional<QString>(token->reveal()) : std::nullopt)});
    });
}

} // namespace Effects

} // namespace QM::Architecture::WebFeature
