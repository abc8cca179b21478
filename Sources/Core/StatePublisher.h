#pragma once

#include <memory>
#include <optional>

#include "Core/Subject.h"

namespace QM {

// The state with consecutive duplicates removed: a subscriber gets the current
// state at once and afterwards each state that differs from the one before.
template <class S>
class StatePublisher {
public:
    // `onlyChanges`: the subject publishes only states that differ from the one before (a
    // scope's does), so there is nothing to remove and no last state to keep a copy of.
    explicit StatePublisher(CurrentValueSubject<S>& subject, bool onlyChanges = false)
        : subject_(subject), onlyChanges_(onlyChanges) {}

    Subscription subscribe(std::function<void(const S&)> callback) {
        if (onlyChanges_) return subject_.subscribe(std::move(callback));
        auto last = std::make_shared<std::optional<S>>();
        return subject_.subscribe([last, callback = std::move(callback)](const S& state) {
            if (*last && **last == state) return;
            *last = state;
            callback(state);
        });
    }

private:
    CurrentValueSubject<S>& subject_;
    bool onlyChanges_;
};

} // namespace QM
