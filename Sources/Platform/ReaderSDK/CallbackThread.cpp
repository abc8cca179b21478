/*
 * Runs posted work on one background thread. post stamps each item with a due time and a sequence
 * number under the mutex, then wakes the thread. The thread picks the earliest-due item, sleeps
 * until it is due, and runs it with the lock released. The destructor drops every pending item and
 * joins the thread.
 */
#include "CallbackThread.h"

#include <algorithm>

#include "Platform/Namespace.h"

namespace QM::Platform::ReaderSDK {

CallbackThread::CallbackThread() : thread_([this] { run(); }) {}

CallbackThread::~CallbackThread() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
        // Pending work is dropped without running, but a callback that is already running finishes
        // before join returns.
        items_.clear();
    }
    wake_.notify_all();
    thread_.join();
}

void CallbackThread::post(std::chrono::milliseconds delay, std::function<void()> work) {
    {
        std::lock_guard lock(mutex_);
        items_.push_back({Clock::now() + delay, nextOrder_++, std::move(work)});
    }
    wake_.notify_all();
}

void CallbackThread::run() {
    std::unique_lock lock(mutex_);
    while (!stopping_) {
        if (items_.empty()) {
            wake_.wait(lock);
            continue;
        }
        // Equal due times fall back to posting order. post(0ms, A) then post(0ms, B) runs A first,
        // while post(300ms, A) then post(0ms, B) runs B first.
        const auto next = std::min_element(items_.begin(), items_.end(), [](const Item& a, const Item& b) {
            return a.due != b.due ? a.due < b.due : a.order < b.order;
        });
        if (next->due > Clock::now()) {
            // A copy: the wait reads its deadline again as it wakes, and a post meanwhile may
            // have moved the items.
            const auto due = next->due;
            wake_.wait_until(lock, due);
            continue;
        }
        auto work = std::move(next->work);
        items_.erase(next);
        // The lock is released while work runs, so work may post more items without deadlocking.
        lock.unlock();
        work();
        lock.lock();
    }
}

} // namespace QM::Platform::ReaderSDK
