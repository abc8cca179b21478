#pragma once

#include <cstdint>
#include <functional>
#include <algorithm>
#include <deque>
#include <memory>
#include <utility>

#include "Core/Namespace.h"

namespace QM::Core {

// Dropping the handle unsubscribes; screens keep them as members.
class Subscription {
public:
    Subscription() = default;
    explicit Subscription(std::function<void()> cancel) : cancel_(std::move(cancel)) {}
    Subscription(Subscription&& other) noexcept : cancel_(std::exchange(other.cancel_, nullptr)) {}
    Subscription& operator=(Subscription&& other) noexcept {
        if (this != &other) {
            cancel();
            cancel_ = std::exchange(other.cancel_, nullptr);
        }
        return *this;
    }
    Subscription(const Subscription&) = delete;
    Subscription& operator=(const Subscription&) = delete;
    ~Subscription() { cancel(); }

    void cancel() {
        if (auto c = std::exchange(cancel_, nullptr)) c();
    }
    bool isActive() const { return static_cast<bool>(cancel_); }

private:
    std::function<void()> cancel_;
};

// Synchronous observers, called in subscription order. Subscribing or
// cancelling from inside a callback is safe.
template <class... Args>
class Subject {
public:
    using Callback = std::function<void(const Args&...)>;

    Subject() : core_(std::make_shared<Core>()) {}
    Subject(const Subject&) = delete;
    Subject& operator=(const Subject&) = delete;
    // Gone inside one of its own callbacks: the callbacks stay until that send is over.
    ~Subject() {
        if (core_->sending > 0) core_->keepAlive = core_;
    }

    Subscription subscribe(Callback callback) {
        const auto id = core_->nextId++;
        core_->callbacks.push_back(Entry{id, std::move(callback), false});
        std::weak_ptr<Core> weak = core_;
        return Subscription([weak, id] {
            if (auto core = weak.lock()) core->cancel(id);
        });
    }

    void send(const Args&... args) const {
        if (core_->callbacks.empty()) return;
        // Walks the callbacks in place, so a send copies and allocates nothing per callback. While a
        // send runs, a cancelled entry is only marked (and skipped), so no entry moves or goes; the
        // outermost send sweeps them. One added during the send is called from the next send.
        Core* core = core_.get(); // kept by the destructor should the subject go inside a callback
        const auto end = core->nextId;
        ++core->sending;
        // By index: an entry added meanwhile may move the container's ends, never its entries.
        for (std::size_t i = 0; i < core->callbacks.size() && core->callbacks[i].id < end; ++i) {
            const Entry& entry = core->callbacks[i];
            if (!entry.cancelled) entry.callback(args...);
        }
        if (--core->sending > 0) return;
        if (core->cancelledCount > 0) core->sweep();
        if (core->keepAlive) std::shared_ptr<Core> last = std::move(core->keepAlive); // the subject went: so do they
    }

    std::size_t subscriberCount() const { return core_->callbacks.size() - core_->cancelledCount; }

private:
    struct Entry {
        std::uint64_t id;
        Callback callback;
        bool cancelled;
    };
    struct Core {
        std::uint64_t nextId = 0;
        // In subscription order, so by id; a deque, as adding keeps the entries where they are.
        std::deque<Entry> callbacks;
        int sending = 0;
        std::shared_ptr<Core> keepAlive; // set only while a send outlives its subject
        std::size_t cancelledCount = 0;

        void cancel(std::uint64_t id) {
            const auto it = std::lower_bound(callbacks.begin(), callbacks.end(), id,
                                             [](const Entry& entry, std::uint64_t key) { return entry.id < key; });
            if (it == callbacks.end() || it->id != id || it->cancelled) return;
            if (sending == 0) {
                callbacks.erase(it);
                return;
            }
            // Still running, maybe: kept until the send is over.
            it->cancelled = true;
            ++cancelledCount;
        }
        void sweep() {
            std::erase_if(callbacks, [](const Entry& entry) { return entry.cancelled; });
            cancelledCount = 0;
        }
    };
    std::shared_ptr<Core> core_;
};

// Holds a current value; every assignment publishes it, equal or not.
template <class T>
class CurrentValueSubject {
public:
    explicit CurrentValueSubject(T value) : value_(std::move(value)) {}

    const T& value() const { return value_; }
    T& mutableValue() { return value_; }
    void send(T value) {
        value_ = std::move(value);
        publish();
    }
    // Publishes the value in place after it was changed through mutableValue().
    void publish() {
        ++version_;
        subject_.send(value_);
    }
    // Moves on every publication: a cheap key for "may have changed since".
    std::uint64_t version() const { return version_; }
    std::size_t subscriberCount() const { return subject_.subscriberCount(); }

    // Receives the current value at once, then every assignment.
    Subscription subscribe(typename Subject<T>::Callback callback) {
        auto shared = std::make_shared<typename Subject<T>::Callback>(std::move(callback));
        auto subscription = subject_.subscribe([shared](const T& v) { (*shared)(v); });
        (*shared)(value_);
        return subscription;
    }
    Subscription subscribeFuture(typename Subject<T>::Callback callback) {
        return subject_.subscribe(std::move(callback));
    }
    // The publications alone, without the current value.
    Subject<T>& changes() { return subject_; }

private:
    T value_;
    Subject<T> subject_;
    std::uint64_t version_ = 0;
};

} // namespace QM::Core
