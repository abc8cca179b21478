/*
 * Models the states of remotely fetched values as variants. Loadable follows one value from an
 * idle start, through a first load that may fail, to a Loaded state that always carries a value:
 * fresh, refreshing, or kept after a failed reload. Callers drive it in pairs: startLoading when a
 * request begins, then finish with that request's Result. The transitions never drop a value once
 * loaded, so a later failure only wraps it. InitialLoad tracks a flow's loading screen on its own,
 * changed through assign so that a finished screen stays finished.
 */
#pragma once

#include <optional>
#include <variant>

#include <QString>

#include <Quillmark/Result.h>

#include "Core/Namespace.h"

namespace QM::Core {

// A value that has been loaded at least once.
template <class V, class F>
struct Loaded {
    struct Value {
        V value;
        friend bool operator==(const Value&, const Value&) = default;
    };
    struct Failed {
        F failure;
        // The value from the last success, still offered beside the failure.
        V previousValue;
        friend bool operator==(const Failed&, const Failed&) = default;
    };
    struct Refreshing {
        V currentValue;
        friend bool operator==(const Refreshing&, const Refreshing&) = default;
    };

    // Every alternative carries a V, so a Loaded always has a value to show.
    std::variant<Value, Failed, Refreshing> kind;

    static Loaded loaded(V value) { return {Value{std::move(value)}}; }
    static Loaded failed(F failure, V previousValue) { return {Failed{std::move(failure), std::move(previousValue)}}; }
    static Loaded refreshing(V currentValue) { return {Refreshing{std::move(currentValue)}}; }

    bool isLoaded() const { return std::holds_alternative<Value>(kind); }
    bool isFailed() const { return std::holds_alternative<Failed>(kind); }
    bool isRefreshing() const { return std::holds_alternative<Refreshing>(kind); }

    friend bool operator==(const Loaded&, const Loaded&) = default;
};

// One remote value of a feature: before its first arrival, or loaded.
template <class V, class F>
struct Loadable {
    // The states before the first value arrived.
    struct InitialLoad {
        struct Loading {
            // The failure of the previous attempt, kept visible while a retry runs; empty when
            // loading started from Idle.
            std::optional<F> currentError;
            friend bool operator==(const Loading&, const Loading&) = default;
        };
        struct Failed {
            F failure;
            friend bool operator==(const Failed&, const Failed&) = default;
        };
        struct Idle {
            friend bool operator==(const Idle&, const Idle&) = default;
        };

        std::variant<Idle, Loading, Failed> kind;
        friend bool operator==(const InitialLoad&, const InitialLoad&) = default;
    };

    // Defaults to InitialLoad{}, whose variant starts at Idle, so a default Loadable is idle, as
    // idle() returns.
    std::variant<InitialLoad, Loaded<V, F>> kind{InitialLoad{}};

    static Loadable idle() { return {}; }
    static Loadable loading(std::optional<F> currentError = std::nullopt) {
        return {InitialLoad{typename InitialLoad::Loading{std::move(currentError)}}};
    }
    static Loadable initialFailure(F failure) {
        return {InitialLoad{typename InitialLoad::Failed{std::move(failure)}}};
    }
    static Loadable loaded(Loaded<V, F> loaded) { return {std::move(loaded)}; }

    const InitialLoad* initialLoad() const { return std::get_if<InitialLoad>(&kind); }
    const Loaded<V, F>* loadedState() const { return std::get_if<Loaded<V, F>>(&kind); }

    bool isIdle() const {
        auto initial = initialLoad();
        return initial && std::holds_alternative<typename InitialLoad::Idle>(initial->kind);
    }
    bool isInitialLoading() const {
        auto initial = initialLoad();
        return initial && std::holds_alternative<typename InitialLoad::Loading>(initial->kind);
    }
    // A first load or a refresh is running.
    bool isLoading() const {
        const auto* loaded = loadedState();
        return isInitialLoading() || (loaded && loaded->isRefreshing());
    }

    // The current value: also while refreshing and after a failed reload.
    std::optional<V> value() const {
        const auto* loaded = loadedState();
        if (!loaded) return std::nullopt;
        // Each kind yields its value through the currentValue overloads below, and the result is
        // returned as a copy.
        return std::visit([](const auto& k) -> V { return currentValue(k); }, loaded->kind);
    }

    // A request starts: a loaded value is refreshed, a first load keeps its last error visible.
    void startLoading() {
        // Any loaded kind, even one already refreshing, becomes Refreshing with its current value:
        // Failed{error, 5} turns into Refreshing{5}, and the error is no longer held.
        if (const auto* loaded = loadedState()) {
            kind = Loaded<V, F>::refreshing(*value());
            return;
        }
        // Only Failed and Idle move on; a state already Loading is left as it is, keeping its
        // currentError.
        const auto& initial = std::get<InitialLoad>(kind);
        if (const auto* failed = std::get_if<typename InitialLoad::Failed>(&initial.kind)) {
            kind = InitialLoad{typename InitialLoad::Loading{failed->failure}};
        } else if (std::holds_alternative<typename InitialLoad::Idle>(initial.kind)) {
            kind = InitialLoad{typename InitialLoad::Loading{std::nullopt}};
        }
    }

    // A request ended; a value once loaded is never lost by a failure.
    void finish(const Result<V, F>& result) {
        // Success replaces any state with the new value. A failure with a value at hand, such as
        // Refreshing{5}, becomes Failed{error, 5}. With no value the first load fails, and a
        // Loading's currentError gives way to the new error.
        if (result.isSuccess()) {
            kind = Loaded<V, F>::loaded(result.value());
        } else if (auto previous = value()) {
            kind = Loaded<V, F>::failed(result.error(), std::move(*previous));
        } else {
            kind = InitialLoad{typename InitialLoad::Failed{result.error()}};
        }
    }

    friend bool operator==(const Loadable&, const Loadable&) = default;

private:
    // One overload per Loaded kind, so the std::visit in value() picks the right field for each
    // alternative.
    static const V& currentValue(const typename Loaded<V, F>::Value& k) { return k.value; }
    static const V& currentValue(const typename Loaded<V, F>::Failed& k) { return k.previousValue; }
    static const V& currentValue(const typename Loaded<V, F>::Refreshing& k) { return k.currentValue; }
};

// The state of a flow's loading screen, generic over the flow's actions.
template <class Action>
struct InitialLoad {
    struct LoadingState {
        QString title;
        std::optional<QString> icon; // the name of the picture shown, if any
        std::optional<QString> message;
        // The action sent when the user retries, typed by the flow.
        Action retryAction;
        bool isFailure = false;
        std::optional<int> progress;
        QString pageSetKey;
        friend bool operator==(const LoadingState&, const LoadingState&) = default;
    };
    struct Idle {
        friend bool operator==(const Idle&, const Idle&) = default;
    };
    struct Finished {
        friend bool operator==(const Finished&, const Finished&) = default;
    };

    // Idle comes first, so a default InitialLoad, as idle() returns, is Idle.
    std::variant<Idle, LoadingState, Finished> kind;

    static InitialLoad idle() { return {}; }
    static InitialLoad loading(LoadingState state) { return {std::move(state)}; }
    static InitialLoad finished() { return {Finished{}}; }

    const LoadingState* loadingState() const { return std::get_if<LoadingState>(&kind); }
    bool isFinished() const { return std::holds_alternative<Finished>(kind); }
    bool isIdle() const { return std::holds_alternative<Idle>(kind); }

    // Stores a new loading-screen state; once finished, no later step brings the screen back.
    static void assign(InitialLoad newValue, InitialLoad& field) {
        // Finished is final: assigning Idle or a LoadingState after it is silently ignored, so the
        // screen cannot return.
        if (field.isFinished()) return;
        field = std::move(newValue);
    }

    friend bool operator==(const InitialLoad&, const InitialLoad&) = default;
};

} // namespace QM::Core
