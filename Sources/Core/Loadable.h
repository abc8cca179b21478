#pragma once

#include <optional>
#include <variant>

#include <QString>

namespace QM {

// A value that has been loaded at least once.
template <class V, class F>
struct Loaded {
    struct Value {
        V value;
        friend bool operator==(const Value&, const Value&) = default;
    };
    struct Failed {
        F failure;
        V previousValue;
        friend bool operator==(const Failed&, const Failed&) = default;
    };
    struct Refreshing {
        V currentValue;
        friend bool operator==(const Refreshing&, const Refreshing&) = default;
    };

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

    std::variant<InitialLoad, Loaded<V, F>> kind{InitialLoad{}};

    static Loadable idle() { return {}; }
    static Loadable loading(std::optional<F> currentError = std::nullopt) {
        return {InitialLoad{typename InitialLoad::Loading{std::move(currentError)}}};
    }
    static Loadable initialFailure(F failure) { return {InitialLoad{typename InitialLoad::Failed{std::move(failure)}}}; }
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

    friend bool operator==(const Loadable&, const Loadable&) = default;
};

// The state of a flow's loading screen, generic over the flow's actions.
template <class Action>
struct InitialLoad {
    struct LoadingState {
        QString title;
        std::optional<QString> icon; // the name of the picture shown, if any
        std::optional<QString> message;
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

    std::variant<Idle, LoadingState, Finished> kind;

    static InitialLoad idle() { return {}; }
    static InitialLoad loading(LoadingState state) { return {std::move(state)}; }
    static InitialLoad finished() { return {Finished{}}; }

    const LoadingState* loadingState() const { return std::get_if<LoadingState>(&kind); }
    bool isFinished() const { return std::holds_alternative<Finished>(kind); }
    bool isIdle() const { return std::holds_alternative<Idle>(kind); }

    friend bool operator==(const InitialLoad&, const InitialLoad&) = default;
};

} // namespace QM
