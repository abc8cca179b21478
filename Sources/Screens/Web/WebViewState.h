#pragma once

#include <variant>

#include "Screens/Namespace.h"

namespace QM::Screens::Web {

// Where one page's load stands. The screens that show a page start at an idle initial load.
struct Load {
    struct Loading {
        double progress = 0;
        friend bool operator==(const Loading&, const Loading&) = default;
    };
    struct Idle {
        friend bool operator==(const Idle&, const Idle&) = default;
    };
    struct LoadingStarted {
        friend bool operator==(const LoadingStarted&, const LoadingStarted&) = default;
    };
    struct Error {
        friend bool operator==(const Error&, const Error&) = default;
    };
    std::variant<Loading, Idle, LoadingStarted, Error> value{Idle{}};
    friend bool operator==(const Load&, const Load&) = default;
};

struct LoadingState {
    enum class Phase { initialLoad, loaded };
    Phase phase = Phase::initialLoad;
    Load load;
    friend bool operator==(const LoadingState&, const LoadingState&) = default;

    bool isError() const { return std::holds_alternative<Load::Error>(load.value); }
    bool isLoading() const { return std::holds_alternative<Load::Loading>(load.value); }

    // The page's events, each keeping the phase.
    LoadingState committed() const;
    LoadingState progressed(double progress) const;
    LoadingState finished() const { return {phase, Load{Load::Idle{}}}; }
    LoadingState failed() const { return {phase, Load{Load::Error{}}}; }
};

inline LoadingState LoadingState::committed() const {
    if (std::holds_alternative<Load::Idle>(load.value)) return {phase, Load{Load::LoadingStarted{}}};
    return *this;
}

// Reports after the finish or a failure are late and change nothing.
inline LoadingState LoadingState::progressed(double progress) const {
    if (std::holds_alternative<Load::Loading>(load.value) || std::holds_alternative<Load::LoadingStarted>(load.value))
        return {phase, Load{Load::Loading{progress}}};
    return *this;
}

} // namespace QM::Screens::Web
