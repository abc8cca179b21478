#pragma once

#include <coroutine>
#include <deque>
#include <memory>
#include <optional>
#include <utility>

#include "Core/Lifetime.h"
#include "ProximityReader/Namespace.h"

namespace QM::ProximityReader {

// A single-consumer stream with an unbounded buffer, on the main thread:
//     while (auto value = co_await stream.next()) { ... }
// The producer keeps a Continuation; `next()` gives nothing once it has finished
// and the buffer is drained. When the consumer goes (the last copy of the stream is
// dropped) the producer's termination lifetime ends, so its waits end and it stops.
template <class T>
class AsyncStream {
    struct State {
        std::deque<T> buffer;
        bool finished = false;
        std::coroutine_handle<> waiter;
        std::shared_ptr<Lifetime> termination = std::make_shared<Lifetime>();
    };
    // Shared by the copies of a stream; the last one to go tells the producer.
    struct Consumer {
        std::shared_ptr<State> state;
        explicit Consumer(std::shared_ptr<State> s) : state(std::move(s)) {}
        Consumer(const Consumer&) = delete;
        Consumer& operator=(const Consumer&) = delete;
        ~Consumer() {
            state->waiter = {};
            state->termination->end();
        }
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
        // Nobody listens any more: the producer may stop.
        bool isTerminated() const { return state_->termination->hasEnded(); }
        // Ends when nobody listens any more; the producer ties its waits to it.
        const std::shared_ptr<Lifetime>& termination() const { return state_->termination; }

    private:
        friend class AsyncStream;
        explicit Continuation(std::shared_ptr<State> state) : state_(std::move(state)) {}
        void wake() const {
            if (auto waiter = std::exchange(state_->waiter, {})) waiter.resume();
        }
        std::shared_ptr<State> state_;
    };

    // Copyable, since the coroutine machinery may copy an awaiter it is given.
    struct NextAwaiter {
        std::shared_ptr<State> state;
        // When it ends the wait ends with nothing, as if the stream had finished.
        std::shared_ptr<Lifetime> lifetime;
        std::shared_ptr<Subscription> ended = std::make_shared<Subscription>();

        bool hasEnded() const { return lifetime && lifetime->hasEnded(); }
        bool await_ready() const noexcept { return !state->buffer.empty() || state->finished || hasEnded(); }
        void await_suspend(std::coroutine_handle<> handle) {
            state->waiter = handle;
            if (!lifetime) return;
            *ended = lifetime->onEnd([state = state, handle] {
                if (state->waiter != handle) return;
                state->waiter = {};
                handle.resume();
            });
        }
        std::optional<T> await_resume() {
            ended->cancel();
            if (hasEnded() || state->buffer.empty()) return std::nullopt;
            T value = std::move(state->buffer.front());
            state->buffer.pop_front();
            return value;
        }
    };

    AsyncStream() : state_(std::make_shared<State>()), consumer_(std::make_shared<Consumer>(state_)) {}

    Continuation continuation() const { return Continuation(state_); }
    // The next value; nothing once the stream finished or, given one, once `lifetime` ended.
    NextAwaiter next(std::shared_ptr<Lifetime> lifetime = nullptr) const {
        return NextAwaiter{state_, std::move(lifetime)};
    }

private:
    std::shared_ptr<State> state_;
    std::shared_ptr<Consumer> consumer_;
};

} // namespace QM::ProximityReader
