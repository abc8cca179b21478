#pragma once

#include <coroutine>
#include <memory>
#include <optional>
#include <utility>

#include "Processors/Namespace.h"

namespace QM::Processors {

// A value that arrives once, on the main thread, to one waiting coroutine.
// Later attempts to resume are refused, so a callback that comes twice or
// late cannot report a second outcome.
template <class T>
class OneShot {
    struct State {
        std::optional<T> value;
        std::coroutine_handle<> waiter;
    };

public:
    OneShot() : state_(std::make_shared<State>()) {}

    bool isResumed() const { return state_->value.has_value(); }

    // False when a value was given before; the new one is dropped.
    bool resume(T value) const {
        if (state_->value) return false;
        state_->value.emplace(std::move(value));
        if (auto waiter = std::exchange(state_->waiter, {})) waiter.resume();
        return true;
    }

    struct Awaiter {
        std::shared_ptr<State> state;
        bool await_ready() const noexcept { return state->value.has_value(); }
        void await_suspend(std::coroutine_handle<> handle) noexcept { state->waiter = handle; }
        T await_resume() { return std::move(*state->value); }
    };
    Awaiter wait() const { return Awaiter{state_}; }

private:
    std::shared_ptr<State> state_;
};

} // namespace QM::Processors
