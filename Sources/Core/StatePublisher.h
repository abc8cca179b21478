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
    explicit StatePublisher(CurrentValueSubject<S>& subject) : subject_(subject) {}

    Subscription subscribe(std::function<void(const S&)> callback) {
        auto last = std::make_shared<std::optional<S>>();
        return subject_.subscribe([last, callback = std::move(callback)](const S& state) {
            if (*last && **last == state) return;
            *last = state;
            callback(state);
        });
    }

private:
    CurrentValueSubject<S>& subject_;
};

} // namespace QM
