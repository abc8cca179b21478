#pragma once

#include <functional>
#include <memory>

#include "Core/Lifetime.h"
#include "Core/Namespace.h"

namespace QM::Core {

// The callable through which an effect sends actions back to its store.
// The store's senders hold it weakly: sends after it closed are dropped.
template <class A>
struct Sender {
    std::function<void(const A&)> send;
    // The store's lifetime, shared by every sender it handed out: a running effect holds one.
    std::shared_ptr<Lifetime> lifetime;

    void operator()(const A& action) const {
        if (send) send(action);
    }
};

} // namespace QM::Core
