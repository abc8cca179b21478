/*
 * Runs the onboarding, processor set-up and reader preparation stretch of the Tap to Pay flow, one
 * reduce overload per action. First-time setup opens its screen and returns the set-up effect.
 * SetupProcessor shows a loading state, then merges an identify effect with either a triPOS set-up
 * (WorldPay credentials) or a Fiserv set-up. A successful ReceiveProcessor sends PrepareTapToPay,
 * which prepares the reader for the same processor. Its events update progress or show a failure,
 * and LoadingFinished finally leaves for the presale screen. All of these overloads share
 * state.initialLoad and state.navigation, and each failure goes through showSetupFailure with
 * SetupProcessor as its retry.
 */
#include "Architecture/Namespace.h"
#include "Architecture/TapToPay/LoadingStates.h"
#include "Architecture/TapToPay/TapToPayReduce.h"

namespace QM::Architecture::TapToPay {

namespace {

using Kind = Navigation::Configuration::Kind;
using Reduce::assignFinished;
using Reduce::assignLoading;

// Used for both the waiting and the failed loading state, so a failure keeps the same wording as
// the set-up it interrupts.
const QString kSettingUpProcessor = QStringLiteral("Setting up processor\u2026");

// A set-up failure with its retry. On the first-time road the loading screen was finished when
// the onboarding began and the set-up screen only says "Please wait", so the failure brings the
// loading screen back rather than leave it looking like work in progress.
void showSetupFailure(State& state, LoadingState failure) {
    const auto& stack = state.navigation.stack();
    // Both conditions are needed: only a finished initial load whose top screen is the first-time
    // set-up is rebuilt as a fresh loading screen; any other case just updates the current loading
    // state.
    if (state.initialLoad.isFinished() && !stack.empty() && stack.back().kind == Kind::firstTimeSetup) {
        state.initialLoad = InitialLoad<Action>::loading(std::move(failure));
        // Replaces the whole stack with the loading screen alone, so the set-up screen is not left
        // underneath it.
        state.navigation = Navigation::navigate({Kind::loading});
        return;
    }
    assignLoading(state, std::move(failure));
}

} // namespace

Reduced reduce(State& state, const Actions::CardEducation&, Environment&) {
    state.navigation = Navigation::navigate({Kind::cardEducation});
    return std::nullopt;
}

Reduced reduce(State& state, const Actions::PhoneEducation&, Environment&) {
    state.navigation = Navigation::navigate({Kind::phoneEducation});
    return std::nullopt;
}

Reduced reduce(State& state, const Actions::FirstTimeSetup&, Environment&) {
    state.navigation = Navigation::navigate({Kind::firstTimeSetup});
    return Effects::setupProcessor();
}

Reduced reduce(State& state, const Actions::SetupProcessor&, Environment& environment) {
    // Shown before any check, so the set-up screen reads as in progress even when the code below
    // returns early; the last argument is false here and true on every failure path.
    assignLoading(state, loadingState(kSettingUpProcessor, Actions::SetupProcessor{}, false));
    const auto enabled = state.enabledStatus();
    // With no enabled merchant status nothing is set up and the waiting state stays as it is.
    if (!enabled) return std::nullopt;
    // Built first so that every outcome below, the missing-terminal failure included, still
    // carries the identify effect.
    auto identify = Effects::identify(environment, *enabled);
    const auto& processor = enabled->integration.processor;
    if (!processor.terminal) {
        // Nothing can be set up without a terminal: show the failure instead of waiting forever.
        showSetupFailure(state, loadingState(kSettingUpProcessor, Actions::SetupProcessor{}, true));
        return TapToPayEffect::merge(
            identify, QM_TRACK_INTERNAL_ERROR(
                          environment, AnalyticsError::from(QStringLiteral("The merchant's processor has no terminal."),
                                                            QStringLiteral("missingTerminal"))));
    }
    // WorldPay credentials select triPOS; any other credential takes the Fiserv road.
    if (const auto* worldPay = processor.credential.worldPayCredentials()) {
        return TapToPayEffect::merge(identify, Effects::setupTriPOS(environment, *worldPay, *processor.terminal));
    }
    return TapToPayEffect::merge(
        identify, Effects::setupFiserv(environment, *processor.credential.fiservCredentials(), *processor.terminal));
}

Reduced reduce(State& state, const Actions::ReceiveProcessor& action, Environment&) {
    // On failure the retry action is SetupProcessor, so retrying repeats the whole set-up,
    // identify included.
    if (action.result.isSuccess()) return TapToPayEffect::send(Actions::PrepareTapToPay{});
    showSetupFailure(state, loadingState(kSettingUpProcessor, Actions::SetupProcessor{}, true));
    return std::nullopt;
}

Reduced reduce(State& state, const Actions::PrepareTapToPay&, Environment& environment) {
    const auto enabled = state.enabledStatus();
    if (!enabled) return std::nullopt;
    // Uses the same credential test as SetupProcessor, so the reader prepared matches the
    // processor that was set up.
    if (enabled->integration.processor.credential.worldPayCredentials()) return Effects::prepareReader(environment);
    return Effects::prepareFiservReader(environment);
}

Reduced reduce(State& state, const Actions::ReceiveTapToPayPreparationEvent& action, Environment& environment) {
    switch (action.event.kind()) {
    case PreparationEvent::Case::progress:
        // Progress keeps the failure flag false, so a percent arriving after an earlier error
        // replaces the failure with progress.
        assignLoading(state, readerPreparationLoadingState(action.event.percent(), false));
        return std::nullopt;
    case PreparationEvent::Case::error:
        // The failure always shows 0 percent; analytics are reported only when the event carries a
        // reader error.
        showSetupFailure(state, readerPreparationLoadingState(0, true));
        if (action.event.readerError()) {
            return QM_TRACK_INTERNAL_ERROR(environment, AnalyticsError::from(*action.event.readerError()));
        }
        return std::nullopt;
    case PreparationEvent::Case::notReady:
    // These two kinds leave the state untouched.
    case PreparationEvent::Case::ready: return std::nullopt;
    }
    // Reached only for a kind value outside the listed cases.
    return std::nullopt;
}

Reduced reduce(State& state, const Actions::ReaderReady&, Environment& environment) {
    const double minimum = environment.minimumLoadingTime();
    // Example: a minimum of 2 s with a login that began 1.25 s ago gives 0.75 s left; the value
    // turns negative once more time than the minimum has passed.
    return Effects::delayLoadingFinished(environment, minimum,
                                         Reduce::remainingLoadingTime(state, environment, minimum));
}

Reduced reduce(State& state, const Actions::FirstTimeReaderReady&, Environment& environment) {
    // Set in the state at once, while the returned effect stores it through the environment.
    state.isPreviouslyOnboarded = true;
    return TapToPayEffect::merge(Effects::setPreviouslyOnboarded(environment),
                                 Effects::firstTimeReaderReady(environment));
}

Reduced reduce(State& state, const Actions::LoadingFinished&, Environment& environment) {
    // The stack becomes the presale screen alone, dropping the loading and onboarding screens;
    // token refresh starts only once loading is done.
    state.navigation = Navigation::navigate({Kind::presale});
    assignFinished(state);
    return Effects::startTokenRefresh(environment);
}

} // namespace QM::Architecture::TapToPay
