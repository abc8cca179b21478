#pragma once

#include <coroutine>
#include <deque>
#include <functional>
#include <memory>
#include <optional>

#include <QCoreApplication>
#include <QMetaObject>

#include <qcoro/qcorotask.h>

#include "Core/Reducer.h"
#include "Core/StatePublisher.h"
#include "Core/Subject.h"

namespace QM {

// Holds one feature's whole state; screens read it, observe it and change it
// only by sending actions. Main thread only. Made with make() because senders
// and child stores refer to it weakly.
template <class S, class A, class E>
class Store : public std::enable_shared_from_this<Store<S, A, E>> {
    struct Token {};

public:
    using State = S;
    using Action = A;
    using Environment = E;

    Store(Token, S initialState, Reducer<S, A, E> reducer, E environment)
        : stateSubject_(std::move(initialState)), reducer_(std::move(reducer)), environment_(std::move(environment)) {}
    Store(const Store&) = delete;
    Store& operator=(const Store&) = delete;
    // Running effects' waits end now; their late sends are dropped.
    ~Store() { lifetime_->end(); }

    // Not make_shared: a sender's weak reference must not keep the store's memory once it closed.
    static std::shared_ptr<Store> make(S initialState, Reducer<S, A, E> reducer, E environment) {
        return std::shared_ptr<Store>(
            new Store(Token{}, std::move(initialState), std::move(reducer), std::move(environment)));
    }

    const S& state() const { return stateSubject_.value(); }
    E& environment() { return environment_; }

    // Runs one action to the end, including the start of its effect, then publishes the state.
    // A send made meanwhile (by that effect, or by a view told of the state) waits its turn, so
    // actions run in the order they were sent and every state published is the one after a
    // whole action.
    void send(const A& action) {
        // A scope's part comes back through its subscription to the parent, and only when it changed.
        if (forward_) {
            forward_(action);
            return;
        }
        if (sending_) {
            queued_.push_back(action);
            return;
        }
        // A view told of the state may close the last owner of this store.
        const auto self = this->shared_from_this();
        sending_ = true;
        struct Done {
            Store* store;
            ~Done() { store->sending_ = false; }
        } done{this};
        run(action);
        while (!queued_.empty()) {
            const A next = std::move(queued_.front());
            queued_.pop_front();
            run(next);
        }
    }

    Sender<A> makeSender() {
        std::weak_ptr<Store> weak = this->weak_from_this();
        return Sender<A>{[weak](const A& action) {
                             if (auto store = weak.lock()) store->send(action);
                         },
                         lifetime_};
    }

    CurrentValueSubject<S>& stateSubject() { return stateSubject_; }
    StatePublisher<S>& statePublisher() {
        // A scope's state is published only when it changed.
        if (!statePublisher_) statePublisher_.emplace(stateSubject_, static_cast<bool>(forward_));
        return *statePublisher_;
    }
    Subject<>& objectWillChange() { return objectWillChange_; }

    // A child store that shows part of this state and forwards its actions here.
    template <class LS, class LA, class LE>
    std::shared_ptr<Store<LS, LA, LE>> scope(std::function<LS(const S&)> toLocalState,
                                             std::function<A(const LA&)> toParentAction, LE childEnvironment) {
        return child<LS, LA, LE>(std::move(toLocalState), std::move(childEnvironment),
                                 [parent = this->shared_from_this(), toParentAction = std::move(toParentAction)](
                                     const LA& action) { parent->send(toParentAction(action)); });
    }

    template <class LS, class LA>
    std::shared_ptr<Store<LS, LA, E>> scope(std::function<LS(const S&)> toLocalState,
                                            std::function<A(const LA&)> toParentAction) {
        return scope<LS, LA, E>(std::move(toLocalState), std::move(toParentAction), environment_);
    }

    // A child store of the same actions: they reach this store as they are, uncopied.
    template <class LS>
    std::shared_ptr<Store<LS, A, E>> scope(std::function<LS(const S&)> toLocalState) {
        return child<LS, A, E>(std::move(toLocalState), environment_,
                               [parent = this->shared_from_this()](const A& action) { parent->send(action); });
    }

    // Sends the action, then waits while the predicate holds for the published state.
    QCoro::Task<> sendWhile(A action, std::function<bool(const S&)> predicate) {
        auto self = this->shared_from_this();
        self->send(action);
        // A named awaiter: GCC 12 mishandles non-trivial temporaries inside co_await.
        StateWaiter waiter{self.get(), std::make_shared<std::function<bool(const S&)>>(std::move(predicate))};
        co_await waiter;
    }

    void setParentSubscription(Subscription subscription) { parentSubscription_ = std::move(subscription); }

private:
    template <class, class, class>
    friend class Store;

    // A child store showing part of this state whose actions go to `forward`.
    template <class LS, class LA, class LE>
    std::shared_ptr<Store<LS, LA, LE>> child(std::function<LS(const S&)> toLocalState, LE childEnvironment,
                                             std::function<void(const LA&)> forward) {
        auto child = Store<LS, LA, LE>::make(toLocalState(state()), Reducer<LS, LA, LE>(), std::move(childEnvironment));
        child->forward_ = std::move(forward);
        // The child's part is made once per parent change and compared with the one it shows; the
        // subscription ends with the child, so the plain pointer is never read after it.
        Store<LS, LA, LE>* shown = child.get();
        std::weak_ptr<Store<LS, LA, LE>> weakChild = child;
        child->setParentSubscription(stateSubject_.subscribeFuture(
            [shown, weakChild, toLocalState = std::move(toLocalState)](const S& parentState) {
                LS local = toLocalState(parentState);
                if (shown->state() == local) return;
                if (auto strongChild = weakChild.lock()) {
                    strongChild->objectWillChange().send();
                    strongChild->stateSubject().send(std::move(local));
                }
            }));
        return child;
    }

    void run(const A& action) {
        objectWillChange_.send();
        auto effect = reducer_(stateSubject_.mutableValue(), action, environment_);
        // Its first sends are queued behind this action, ahead of those of the views it changes.
        if (effect && !effect->isNone()) effect->run(makeSender());
        stateSubject_.publish();
    }

    // Copyable, since the coroutine machinery may copy an awaiter it is given.
    struct StateWaiter {
        Store* store;
        std::shared_ptr<std::function<bool(const S&)>> predicate;
        std::shared_ptr<Subscription> subscription = std::make_shared<Subscription>();

        bool await_ready() const { return !(*predicate)(store->state()); }
        void await_suspend(std::coroutine_handle<> handle) {
            auto resumed = std::make_shared<bool>(false);
            *subscription = store->statePublisher().subscribe([predicate = predicate, handle, resumed](const S& state) {
                if (*resumed || (*predicate)(state)) return;
                *resumed = true;
                // Resume outside the send that published the state.
                QMetaObject::invokeMethod(
                    QCoreApplication::instance(), [handle] { handle.resume(); }, Qt::QueuedConnection);
            });
        }
        void await_resume() { subscription->cancel(); }
    };

    CurrentValueSubject<S> stateSubject_;
    Reducer<S, A, E> reducer_;
    E environment_;
    Subject<> objectWillChange_;
    std::optional<StatePublisher<S>> statePublisher_;
    Subscription parentSubscription_;
    // Set on a scope: its actions run in the parent store.
    std::function<void(const A&)> forward_;
    bool sending_ = false;
    std::deque<A> queued_;
    std::shared_ptr<Lifetime> lifetime_ = std::make_shared<Lifetime>();
};

} // namespace QM
