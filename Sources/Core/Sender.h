#pragma once

#include <functional>

namespace QM {

// The callable through which an effect sends actions back to its store.
// The store's senders hold it weakly: sends after it closed are dropped.
template <class A>
struct Sender {
    std::function<void(const A&)> send;

    void operator()(const A& action) const {
        if (send) send(action);
    }
};

} // namespace QM
