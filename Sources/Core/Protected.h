#pragma once

#include <mutex>

#include "Core/Namespace.h"

namespace QM::Core {

// A value read and changed only under its lock; the lock is never held while calling out.
template <class T>
class Protected {
public:
    explicit Protected(T value = T{}) : value_(std::move(value)) {}

    T get() const {
        std::lock_guard lock(mutex_);
        return value_;
    }
    template <class F>
    auto withLock(F&& change) {
        std::lock_guard lock(mutex_);
        return change(value_);
    }

private:
    mutable std::mutex mutex_;
    T value_;
};

} // namespace QM::Core
