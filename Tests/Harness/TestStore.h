#pragma once

#include <deque>
#include <functional>
#include <memory>
#include <source_location>

#include <QCoreApplication>
#include <QString>
#include <QTest>

#include "Core/Lifetime.h"
#include "Core/Reducer.h"
#include "Harness/FailOnUnimplemented.h"
#include "Harness/StateDiff.h"

using namespace QM::Core;

namespace QM::Test {

// Drives a domain's reducer as a test tells it. `send` checks the whole state after the
// action against the one the test expects; every action that the effects send back must then
// be taken, in order, with `receive`, which checks it and its state the same way; at the end
// the store fails the test for an action it did not take or an effect still running. The
// effects run for real on the environment, which a test makes of test clients and a test
// clock: an effect's answer is there at once or when the test moves the clock, never after a
// wait. A failure names the action and each field of the state that differs.
template <class S, class A, class E>
class TestStore {
public:
    // Turns the state before the action into the one expected after it; `state()` already
    // holds the new one while it runs.
    using Change = std::function<void(S&)>;

    TestStore(S initialState, Reducer<S, A, E> reducer, E environment)
        : state_(std::move(initialState)), reducer_(std::move(reducer)), environment_(std::move(environment)) {}
    TestStore(const TestStore&) = delete;
    TestStore& operator=(const TestStore&) = delete;
    ~TestStore() { finish(); }

    const S& state() const { return state_; }
    E& environment() { return environment_; }

    void send(const A& action, const Change& change = {},
              std::source_location where = std::source_location::current()) {
        if (!received_->empty()) {
            fail(QStringLiteral("%1 action(s) sent by effects must be received before sending another")
                     .arg(received_->size()),
                 where);
            return;
        }
        run(action, change, where);
    }

    // Takes the oldest action that an effect sent: it must equal `expected`.
    void receive(const A& expected, const Change& change = {},
                 std::source_location where = std::source_location::current()) {
        take([&](const A& action) { return action == expected; }, describe(expected), change, where);
    }

    // As `receive`, for an action whose payload the test cannot rebuild (an error from the
    // network): `matches` says whether it is the one expected.
    void receiveWhere(const std::function<bool(const A&)>& matches, const Change& change = {},
                      std::source_location where = std::source_location::current()) {
        take(matches, QStringLiteral("the action the test describes"), change, where);
    }

    // Actions sent by effects and not received yet.
    std::size_t pendingActions() const { return received_->size(); }

    // The text of an action in a failure message: the domain's own description when it has one.
    static QString describe(const A& action) {
        if constexpr (requires { ActionText<A>::of(action); }) {
            return ActionText<A>::of(action);
        } else {
            return QStringLiteral("(action %1)").arg(action.index());
        }
    }

    // Where a failure goes instead of failing the running test: for a test of these messages.
    std::function<void(const QString&)> failureHandler;

    // The life of the store as its effects see it; it ends with endEffects, as a store's end would.
    const std::shared_ptr<Lifetime>& lifetime() const { return lifetime_; }

    // Effects still running: each holds the store's lifetime while it waits.
    long runningEffects() const { return lifetime_.use_count() - 1; }

    // Ends the running effects as the flow's end would, for a test whose effects run on past
    // its last step (a poll).
    void endEffects() {
        lifetime_->end();
        lifetime_ = std::make_shared<Lifetime>();
    }

    // Fails for every action not received and every effect still running, then ends the
    // effects' waits. Runs by itself when the store goes.
    void finish(std::source_location where = std::source_location::current()) {
        if (finished_) return;
        finished_ = true;
        if (!received_->empty())
            fail(QStringLiteral("%1 action(s) sent by effects were not received").arg(received_->size()), where);
        if (runningEffects() > 0) fail(QStringLiteral("%1 effect(s) still running").arg(runningEffects()), where);
        lifetime_->end();
        received_->clear();
    }

private:
    void take(const std::function<bool(const A&)>& matches, const QString& expected, const Change& change,
              const std::source_location& where) {
        // Work queued for the main thread (an answer handed back from another thread) arrives
        // first; nothing waits for time to pass.
        if (received_->empty()) QCoreApplication::processEvents();
        if (received_->empty()) {
            fail(QStringLiteral("expected %1 from an effect, but none was sent").arg(expected), where);
            return;
        }
        const A action = received_->front();
        received_->pop_front();
        if (!matches(action)) {
            fail(QStringLiteral("expected to receive %1, but received %2").arg(expected, describe(action)), where);
            return;
        }
        run(action, change, where);
    }

    void run(const A& action, const Change& change, const std::source_location& where) {
        S expected = state_;
        auto effect = reducer_(state_, action, environment_);
        // Applied after the reducer ran, so that it may take a value only the run made (a timer).
        if (change) change(expected);
        if (!(state_ == expected)) {
            // The store goes on from the state the reducer made.
            fail(QStringLiteral("the state after %1 is not the expected one:\n%2")
                     .arg(describe(action), differences(expected, state_).join(QLatin1Char('\n'))),
                 where);
        }
        if (effect) effect->run(makeSender());
    }

    Sender<A> makeSender() {
        std::weak_ptr<std::deque<A>> queue = received_;
        std::weak_ptr<Lifetime> lifetime = lifetime_;
        // As with a store that has gone, what an effect sends after its lifetime ended is dropped.
        return Sender<A>{[queue, lifetime](const A& action) {
                             const auto alive = lifetime.lock();
                             if (!alive || alive->hasEnded()) return;
                             if (auto q = queue.lock()) q->push_back(action);
                         },
                         lifetime_};
    }

    void fail(const QString& message, const std::source_location& where) {
        if (failureHandler) {
            failureHandler(message);
            return;
        }
        QTest::qFail(message.toUtf8().constData(), where.file_name(), static_cast<int>(where.line()));
    }

    S state_;
    Reducer<S, A, E> reducer_;
    E environment_;
    std::shared_ptr<std::deque<A>> received_ = std::make_shared<std::deque<A>>();
    std::shared_ptr<Lifetime> lifetime_ = std::make_shared<Lifetime>();
    bool finished_ = false;
};

} // namespace QM::Test
