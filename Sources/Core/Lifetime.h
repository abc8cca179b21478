#pragma once

#include <functional>

#include "Core/Subject.h"

namespace QM {

// The life of a store as its effects see it. It ends when the store goes; waits tied to it
// end early then, so a closed flow's effects run out at once instead of keeping it alive.
class Lifetime {
public:
    Lifetime() = default;
    Lifetime(const Lifetime&) = delete;
    Lifetime& operator=(const Lifetime&) = delete;

    bool hasEnded() const { return ended_; }

    // Calls back once when the lifetime ends; not at all when it has already ended.
    Subscription onEnd(std::function<void()> callback) { return subject_.subscribe(std::move(callback)); }

    void end() {
        if (ended_) return;
        ended_ = true;
        subject_.send();
    }

private:
    bool ended_ = false;
    Subject<> subject_;
};

} // namespace QM
