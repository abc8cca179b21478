#pragma once

#include <coroutine>
#include <deque>
#include <memory>
#include <optional>
#include <utility>

namespace QM {

// A single-consumer stream with an unbounded buffer, on the main thread:
//     while (auto value = co_await stream.next()) { ... }
// The producer keeps a Continuation; `next()` gives nothing once it has finished
// and the buffer is drained.
template <class T>
class AsyncStream {
    struct State {
        std::deque<T> buffer;
        bool finished = false;
        std::coroutine_handle<> waiter;
    };

public:
    class Continuation {
    public:
        void yield(T value) const {
            if (state_->finished) return;
            state_->buffer.push_back(std::move(value));
            wake();
        }
        void finish() const {
            if (state_->finished) return;
            state_->finished = true;
            wake();
        }
        bool isFinished() const { return state_->finished; }

    private:
        friend class AsyncStream;
        explicit Continuation(std::shared_ptr<State> state) : state_(std::move(state)) {}
        void wake() const {
            if (auto waiter = std::exchange(state_->waiter, {})) waiter.resume();
        }
        std::shared_ptr<State> state_;
    };

    struct NextAwaiter {
        std::shared_ptr<State> state;
        bool await_ready() const noexcept { return !state->buffer.empty() || state->finished; }
        void await_suspend(std::coroutine_handle<> handle) noexcept { state->waiter = handle; }
        std::optional<T> await_resume() {
            if (state->buffer.empty()) return std::nullopt;
            T value = std::move(state->buffer.front());
            state->buffer.pop_front();
            return value;
        }
    };

    AsyncStream() : state_(std::make_shared<State>()) {}

    Continuation continuation() const { return Continuation(state_); }
    NextAwaiter next() const { return NextAwaiter{state_}; }

private:
    std::shared_ptr<State> state_;
};

} // namespace QM
