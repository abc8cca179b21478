#pragma once

#include <concepts>
#include <coroutine>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <type_traits>
#include <utility>

#include <QCoreApplication>
#include <QMetaObject>

#include <qcoro/qcorotask.h>

#include "Core/Namespace.h"
#include "Core/Reducer.h"
#include "Core/StatePublisher.h"
#include "Core/Subject.h"

namespace QM::Core {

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
        : stateSubject_(std::in_place, std::move(initialState)), reducer_(std::move(reducer)),
          environment_(std::move(environment)) {}
    // A scope: its state is read through the store above it.
    Store(Token, E environment) : environment_(std::move(environment)) {}
    Store(const Store&) = delete;
    Store& operator=(const Store&) = delete;
    // Running effects' waits end now; their late sends are dropped. The parent is let go of only
    // after this scope stopped following it.
    ~Store() {
        lifetime_->end();
        parentSubscription_.cancel();
    }

    // Not make_shared: a sender's weak reference must not keep the store's memory once it closed.
    static std::shared_ptr<Store> make(S initialState, Reducer<S, A, E> reducer, E environment) {
        return std::shared_ptr<Store>(
            new Store(Token{}, std::move(initialState), std::move(reducer), std::move(environment)));
    }

    // A scope reads its part through the root when asked: nothing is copied or made on the way
    // unless the part changed since it was last read.
    const S& state() const {
        if (!isScope()) return stateSubject_->value();
        if (borrow_) {
            if (const S* part = borrow_()) return *part;
            return *shown_; // an optional part that went away: the last one present
        }
        refreshView();
        return *shown_;
    }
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

    // Every state as it is assigned. A scope keeps a copy for it only once asked for it.
    CurrentValueSubject<S>& stateSubject() {
        if (!stateSubject_) {
            stateSubject_.emplace(state());
        } else if (isScope() && !(state() == stateSubject_->value())) {
            stateSubject_->mutableValue() = state();
        }
        return *stateSubject_;
    }
    StatePublisher<S>& statePublisher() {
        if (!statePublisher_) {
            // A scope is told only of changes, and tells them by reference.
            if (isScope()) {
                statePublisher_.emplace(changed_, [this]() -> const S& { return state(); });
            } else {
                statePublisher_.emplace(*stateSubject_);
            }
        }
        return *statePublisher_;
    }
    Subject<>& objectWillChange() { return objectWillChange_; }

    // A child store that shows a view made of this state and forwards its actions here. The view
    // is made again only after this state moved, and published only when it differs.
    template <class LS, class LA, class LE>
    std::shared_ptr<Store<LS, LA, LE>> scope(std::function<LS(const S&)> toLocalState,
                                             std::function<A(const LA&)> toParentAction, LE childEnvironment) {
        auto child =
            Store<LS, LA, LE>::makeScope(std::move(childEnvironment), forwardTo<LA>(std::move(toParentAction)));
        child->showView(this->shared_from_this(), std::move(toLocalState));
        return child;
    }

    template <class LS, class LA>
    std::shared_ptr<Store<LS, LA, E>> scope(std::function<LS(const S&)> toLocalState,
                                            std::function<A(const LA&)> toParentAction) {
        return scope<LS, LA, E>(std::move(toLocalState), std::move(toParentAction), environment_);
    }

    // A child store of the same actions: they reach this store as they are, uncopied.
    template <class LS>
    std::shared_ptr<Store<LS, A, E>> scope(std::function<LS(const S&)> toLocalState) {
        auto child = Store<LS, A, E>::makeScope(environment_, forwardTo());
        child->showView(this->shared_from_this(), std::move(toLocalState));
        return child;
    }

    // A child store whose state is a part of this one, borrowed: nothing is built or copied to
    // read it, and it is told of a change only when its part differs from the one it showed.
    template <class LS, class LA, class LE, class Owner>
    requires std::same_as<Owner, S> std::shared_ptr<Store<LS, LA, LE>>
    scope(LS Owner::*part, std::function<A(const LA&)> toParentAction, LE childEnvironment) {
        auto child =
            Store<LS, LA, LE>::makeScope(std::move(childEnvironment), forwardTo<LA>(std::move(toParentAction)));
        child->borrowPart(
            this->shared_from_this(), [part](const S& state) { return &(state.*part); }, false);
        return child;
    }

    template <class LS, class LA, class Owner>
    requires std::same_as<Owner, S> std::shared_ptr<Store<LS, LA, E>>
    scope(LS Owner::*part, std::function<A(const LA&)> toParentAction) {
        return scope<LS, LA, E, Owner>(part, std::move(toParentAction), environment_);
    }

    // A borrowed part with the same actions.
    template <class LS, class Owner>
    requires std::same_as<Owner, S> std::shared_ptr<Store<LS, A, E>> scope(LS Owner::*part) {
        auto child = Store<LS, A, E>::makeScope(environment_, forwardTo());
        child->borrowPart(
            this->shared_from_this(), [part](const S& state) { return &(state.*part); }, false);
        return child;
    }

    // The whole state borrowed, with the same actions, under another environment (a screen's in
    // place of the domain's services): nothing is built or copied to read it.
    template <class LE>
    std::shared_ptr<Store<S, A, LE>> withEnvironment(LE childEnvironment) {
        auto child = Store<S, A, LE>::makeScope(std::move(childEnvironment), forwardTo());
        child->borrowPart(
            this->shared_from_this(), [](const S& state) { return &state; }, false);
        return child;
    }

    // A child store over the present value of this optional state, borrowed while it is present;
    // once it goes away the child keeps showing the last value present. Nothing when it is absent
    // now. Actions reach this store as they are.
    template <class Optional = S>
    std::shared_ptr<Store<typename Optional::value_type, A, E>> unwrapped() {
        using Wrapped = typename Optional::value_type;
        if (!state()) return nullptr;
        auto child = Store<Wrapped, A, E>::makeScope(environment_, forwardTo());
        child->borrowPart(
            this->shared_from_this(), [](const S& state) { return state ? &*state : nullptr; }, true);
        return child;
    }

    // Sends the action, then waits while the predicate holds for the published state.
    QCoro::Task<> sendWhile(A action, std::function<bool(const S&)> predicate) {
        auto self = this->shared_from_this();
        self->send(action);
        // A named awaiter: GCC 12 mishandles non-trivial temporaries inside co_await.
        StateWaiter waiter{self.get(), std::make_shared<std::function<bool(const S&)>>(std::move(predicate))};
        co_await waiter;
    }

private:
    template <class, class, class>
    friend class Store;

    static std::shared_ptr<Store> makeScope(E environment, std::function<void(const A&)> forward) {
        auto scope = std::shared_ptr<Store>(new Store(Token{}, std::move(environment)));
        scope->forward_ = std::move(forward);
        return scope;
    }

    // Sends a child's actions here; the child keeps this store alive.
    template <class LA>
    std::function<void(const LA&)> forwardTo(std::function<A(const LA&)> toParentAction) {
        return [parent = this->shared_from_this(), toParentAction = std::move(toParentAction)](const LA& action) {
            parent->send(toParentAction(action));
        };
    }
    std::function<void(const A&)> forwardTo() {
        return [parent = this->shared_from_this()](const A& action) { parent->send(action); };
    }

    bool isScope() const { return static_cast<bool>(forward_); }

    // Moves whenever the state may have changed: what a child compares before it reads anything.
    std::uint64_t changeKey() const {
        if (!isScope()) return stateSubject_->version();
        if (borrow_) return parentKey_();
        refreshView();
        return changes_;
    }

    // The state before the change being told, for the parts borrowed from it to compare with;
    // nothing at the root, which changes in place.
    const S* previous() const {
        if (borrow_ && !ownsCopy_) return previousPart_();
        return previous_.get();
    }

    // Someone follows this store's state: it is then brought up to date as the parent changes,
    // instead of when next read. A part that keeps a copy must see every change.
    bool isFollowed() const {
        return keepsLast_ || ownsCopy_ || changed_.subscriberCount() > 0 || objectWillChange_.subscriberCount() > 0 ||
               (stateSubject_ && stateSubject_->subscriberCount() > 0);
    }

    // Calls back a child scope after each change of this store's state, in order with its other
    // observers.
    Subscription followChanges(std::function<void()> callback) {
        if (!isScope())
            return stateSubject_->subscribeFuture([callback = std::move(callback)](const S&) { callback(); });
        ++childScopes_;
        auto followed = std::make_shared<Subscription>(
            changed_.subscribe([callback = std::move(callback)](const S&) { callback(); }));
        return Subscription([this, followed] {
            followed->cancel();
            --childScopes_;
        });
    }

    // Someone other than a child scope follows this store's state. Without one, a changed view is
    // not compared as a whole: each child compares its own part anyway.
    bool isObserved() const {
        return objectWillChange_.subscriberCount() > 0 || (stateSubject_ && stateSubject_->subscriberCount() > 0) ||
               changed_.subscriberCount() > childScopes_;
    }

    // This scope's state is `toLocalState` of the parent's, made again only after the parent's
    // key moved, and kept (and published) only when it differs from the one shown.
    template <class PS, class PA, class PE>
    void showView(const std::shared_ptr<Store<PS, PA, PE>>& parent,
                  std::type_identity_t<std::function<S(const PS&)>> toLocalState) {
        Store<PS, PA, PE>* source = parent.get(); // this scope keeps it alive through forward_
        shown_ = std::make_unique<S>(toLocalState(source->state()));
        seenParentKey_ = source->changeKey();
        parentKey_ = [source] { return source->changeKey(); };
        build_ = [source, toLocalState = std::move(toLocalState)] { return toLocalState(source->state()); };
        // The subscription ends with this scope, so the plain pointer is never read after it.
        parentSubscription_ = source->followChanges([this] { parentChanged(); });
    }

    // This scope's state is `part` of the parent's, borrowed. It is told of a change by comparing
    // its part before and after it; below the root, which changes in place, it keeps a copy to
    // compare with instead.
    template <class PS, class PA, class PE, class Part>
    void borrowPart(const std::shared_ptr<Store<PS, PA, PE>>& parent, Part part, bool keepsLast) {
        Store<PS, PA, PE>* source = parent.get();
        borrow_ = [source, part] { return part(source->state()); };
        previousPart_ = [source, part] {
            const PS* before = source->previous();
            return before ? part(*before) : nullptr;
        };
        parentKey_ = [source] { return source->changeKey(); };
        keepsLast_ = keepsLast;
        ownsCopy_ = !source->isScope();
        if (ownsCopy_) shown_ = std::make_unique<S>(*borrow_());
        parentSubscription_ = source->followChanges([this] { parentChanged(); });
    }

    // Shows `next`: the one shown before becomes the previous, and its storage is reused.
    template <class Value>
    void show(Value&& next) const {
        if (previous_) {
            *previous_ = std::forward<Value>(next);
        } else {
            previous_ = std::make_unique<S>(std::forward<Value>(next));
        }
        std::swap(shown_, previous_);
    }

    // Brings a view up to date; true when it changed (or, followed by child scopes alone, may
    // have). Cheap when the parent did not move.
    bool refreshView() const {
        if (!build_) return false;
        const auto key = parentKey_();
        if (key == seenParentKey_) return false;
        seenParentKey_ = key;
        S next = build_();
        if (isObserved() && next == *shown_) return false;
        show(std::move(next));
        ++changes_;
        return true;
    }

    void parentChanged() {
        if (!isFollowed()) return; // read when asked, through the parent
        const S* part = nullptr;
        if (build_) {
            refreshView(); // perhaps already done by a read since the parent changed
            if (publishedChanges_ == changes_) return;
            publishedChanges_ = changes_;
            part = shown_.get();
        } else {
            part = borrow_();
            if (ownsCopy_) {
                // Absent: the last part present stays shown.
                if (!part || *part == *shown_) return;
                show(*part);
            } else {
                const S* before = previousPart_();
                if (!part) {
                    // Gone: shown from here on as it was last.
                    if (before) shown_ = std::make_unique<S>(*before);
                    return;
                }
                if (before && *part == *before) return;
            }
        }
        // An observer may close this scope: it is held while anything of it is still to be used.
        const bool held = objectWillChange_.subscriberCount() > 0 ||
                          (stateSubject_ && stateSubject_->subscriberCount() > 0) || changed_.subscriberCount() > 1;
        const auto self = held ? this->shared_from_this() : nullptr;
        objectWillChange_.send();
        if (stateSubject_) stateSubject_->send(*part);
        changed_.send(*part);
    }

    void run(const A& action) {
        objectWillChange_.send();
        auto effect = reducer_(stateSubject_->mutableValue(), action, environment_);
        // Its first sends are queued behind this action, ahead of those of the views it changes.
        if (effect && !effect->isNone()) effect->run(makeSender());
        stateSubject_->publish();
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

    // The root's state; at a scope, a copy made only for those who asked for this subject.
    mutable std::optional<CurrentValueSubject<S>> stateSubject_;
    Reducer<S, A, E> reducer_;
    E environment_;
    Subject<> objectWillChange_;
    // A scope's changes, told by reference to its observers and its own scopes.
    Subject<S> changed_;
    std::optional<StatePublisher<S>> statePublisher_;
    Subscription parentSubscription_;
    // Set on a scope: its actions run in the parent store.
    std::function<void(const A&)> forward_;
    // A scope reads its part through the parent: `build_` makes a view of it, `borrow_` points
    // into it. `parentKey_` moves whenever the parent's state may have changed.
    std::function<S()> build_;
    std::function<const S*()> borrow_;
    std::function<const S*()> previousPart_;
    std::function<std::uint64_t()> parentKey_;
    mutable std::uint64_t seenParentKey_ = 0;
    mutable std::uint64_t changes_ = 0;
    std::uint64_t publishedChanges_ = 0;
    std::size_t childScopes_ = 0;
    // A view's part (or the copy of a part borrowed from the root, or of an optional part that
    // went away) as shown, and as shown before the last change.
    mutable std::unique_ptr<S> shown_;
    mutable std::unique_ptr<S> previous_;
    bool keepsLast_ = false;
    bool ownsCopy_ = false;
    bool sending_ = false;
    std::deque<A> queued_;
    std::shared_ptr<Lifetime> lifetime_ = std::make_shared<Lifetime>();
};

} // namespace QM::Core
