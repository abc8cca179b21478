#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include <qcoro/qcorotask.h>

#include "Core/Clock.h"
#include "Core/Namespace.h"
#include "Core/Sender.h"

namespace QM::Core {

// One piece of deferred work that the store starts right after the reducer.
// Effects are never awaited; a wait of a task effect ends early when its store goes.
template <class A>
class Effect {
public:
    using Operation = std::function<void(Sender<A>)>;

    explicit Effect(Operation operation) : operation_(std::make_shared<Operation>(std::move(operation))) {}

    void run(Sender<A> sender) const {
        if (operation_) (*operation_)(std::move(sender));
    }

    // Does nothing; costs no allocation.
    static Effect none() { return Effect(); }
    // The store starts no work and makes no sender for it.
    bool isNone() const { return !operation_; }

    // Sends the action at once; the store runs it right after the action that returned this.
    static Effect send(A action) {
        return Effect([action = std::move(action)](Sender<A> sender) { sender(action); });
    }

    // Calls `fn()` at once and sends nothing: a call into the world that the reducer decided
    // on (defaults, analytics, dismissal, a log line), made by the store, not by the reducer.
    template <class F>
    static Effect fireAndForget(F fn) {
        return Effect([fn = std::move(fn)](Sender<A>) { fn(); });
    }

    // Starts `fn(sender)` (a coroutine returning QCoro::Task<>) on the main
    // thread at once; the task owns itself until it ends.
    template <class F>
    static Effect task(F fn) {
        return Effect([fn = std::move(fn)](Sender<A> sender) mutable { startTask(fn, std::move(sender)); });
    }

    // A task that first sleeps `delay` on the given clock; the sleep ends early when the store goes.
    template <class F>
    static Effect runAfter(std::shared_ptr<Clock> clock, Clock::Duration delay, F fn) {
        return task([clock = std::move(clock), delay, fn = std::move(fn)](Sender<A> sender) -> QCoro::Task<> {
            co_await clock->sleep(delay, sender.lifetime);
            co_await fn(std::move(sender));
        });
    }

    // Sends the action once `delay` has passed on the given clock (the environment's, so a
    // test clock drives it); dropped when the store goes first.
    static Effect sendAfter(std::shared_ptr<Clock> clock, Clock::Duration delay, A action) {
        return runAfter(std::move(clock), delay, [action = std::move(action)](Sender<A> sender) -> QCoro::Task<> {
            sender(action);
            co_return;
        });
    }

    // This effect under `id`, so that cancel(id) ends it: its waits end at once and its sends are
    // dropped. With `cancelInFlight`, starting it first cancels those of the id still running.
    Effect cancellable(QString id, bool cancelInFlight = false) const {
        auto self = *this;
        return Effect([self, id = std::move(id), cancelInFlight](Sender<A> sender) {
            if (!sender.lifetime) return self.run(std::move(sender));
            auto lifetime = Lifetime::cancellable(sender.lifetime, id, cancelInFlight);
            self.run(Sender<A>{[send = std::move(sender.send), lifetime](const A& action) {
                                   if (!lifetime->hasEnded() && send) send(action);
                               },
                               lifetime});
        });
    }

    // Ends the effects running under `id`.
    static Effect cancel(QString id) {
        return Effect([id = std::move(id)](Sender<A> sender) {
            if (sender.lifetime) sender.lifetime->cancel(id);
        });
    }

    // Runs this effect with a sender that embeds each action into the parent's.
    template <class PA, class Embed>
    Effect<PA> map(Embed embed) const {
        // Nothing to run stays nothing: the store then makes no sender for it.
        if (isNone()) return Effect<PA>::none();
        auto self = *this;
        return Effect<PA>([self, embed](Sender<PA> parent) {
            auto lifetime = parent.lifetime;
            self.run(Sender<A>{[parent = std::move(parent), embed](const A& action) { parent(embed(action)); },
                               std::move(lifetime)});
        });
    }

    // One effect that runs each present effect in order.
    static Effect merge(std::vector<std::optional<Effect>> effects) {
        return Effect([effects = std::move(effects)](Sender<A> sender) {
            for (const auto& effect : effects) {
                if (effect) effect->run(sender);
            }
        });
    }

    // The two in order; no new effect when one of them is absent or does nothing.
    static std::optional<Effect> merge(std::optional<Effect> first, std::optional<Effect> second) {
        if (!first || (second && first->isNone())) return second;
        if (!second || second->isNone()) return first;
        return merge(std::vector<std::optional<Effect>>{std::move(first), std::move(second)});
    }

private:
    Effect() = default;

    // The callable and the sender are copied into the coroutine frame so that
    // lambda captures outlive the effect value that started the task.
    template <class F>
    static QCoro::Task<> startTask(F fn, Sender<A> sender) {
        co_await fn(std::move(sender));
    }

    std::shared_ptr<Operation> operation_;
};

} // namespace QM::Core
