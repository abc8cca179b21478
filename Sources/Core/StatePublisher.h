#pragma once

#include <functional>
#include <memory>
#include <optional>

#include "Core/Namespace.h"
#include "Core/Subject.h"

namespace QM::Core {

// The state with consecutive duplicates removed: a subscriber gets the current state at once
// and afterwards each state that differs from the one before.
template <class S>
class StatePublisher {
public:
    // Over a subject that publishes every state: duplicates are removed against the last one.
    explicit StatePublisher(CurrentValueSubject<S>& subject) : subject_(&subject) {}
    // Over a subject told only of changes (a scope's): nothing to remove, no copy to keep.
    StatePublisher(Subject<S>& changes, std::function<const S&()> current)
        : changes_(&changes), current_(std::move(current)) {}

    Subscription subscribe(std::function<void(const S&)> callback) {
        if (changes_) {
            auto shared = std::make_shared<std::function<void(const S&)>>(std::move(callback));
            auto subscription = changes_->subscribe([shared](const S& state) { (*shared)(state); });
            (*shared)(current_());
            return subscription;
        }
        auto last = std::make_shared<std::optional<S>>();
        return subject_->subscribe([last, callback = std::move(callback)](const S& state) {
            if (*last && **last == state) return;
            *last = state;
            callback(state);
        });
    }

private:
    CurrentValueSubject<S>* subject_ = nullptr;
    Subject<S>* changes_ = nullptr;
    std::function<const S&()> current_;
};

} // namespace QM::Core
