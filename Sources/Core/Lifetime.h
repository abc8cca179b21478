#pragma once

#include <functional>
#include <map>
#include <memory>
#include <vector>

#include <QString>

#include "Core/Namespace.h"
#include "Core/Subject.h"

namespace QM::Core {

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

    // The life of one effect running under `id`, inside `outer`: it ends with `outer`, or before
    // it when the effects of that id are cancelled. With `cancelInFlight`, those already running
    // under the id are cancelled first, so one runs at a time.
    static std::shared_ptr<Lifetime> cancellable(const std::shared_ptr<Lifetime>& outer, const QString& id,
                                                 bool cancelInFlight) {
        Lifetime& root = outer->root();
        if (cancelInFlight) root.cancel(id);
        auto inner = std::make_shared<Lifetime>();
        inner->outer_ = outer;
        inner->outerEnd_ = outer->onEnd([weak = std::weak_ptr<Lifetime>(inner)] {
            if (auto lifetime = weak.lock()) lifetime->end();
        });
        if (outer->hasEnded()) inner->ended_ = true;
        std::erase_if(root.running_, [](const auto& entry) { return entry.second.expired(); });
        root.running_.emplace(id, inner);
        return inner;
    }

    // Ends every effect running under `id` in the store this lifetime belongs to.
    void cancel(const QString& id) {
        Lifetime& r = root();
        const auto [first, last] = r.running_.equal_range(id);
        std::vector<std::shared_ptr<Lifetime>> cancelled;
        for (auto it = first; it != last; ++it)
            if (auto lifetime = it->second.lock()) cancelled.push_back(std::move(lifetime));
        r.running_.erase(first, last);
        for (const auto& lifetime : cancelled) lifetime->end();
    }

private:
    Lifetime& root() { return outer_ ? outer_->root() : *this; }

    bool ended_ = false;
    Subject<> subject_;
    // Set inside another lifetime: held so the store sees the effect as running.
    std::shared_ptr<Lifetime> outer_;
    Subscription outerEnd_;
    // On the store's own lifetime: the effects running under an id.
    std::multimap<QString, std::weak_ptr<Lifetime>> running_;
};

} // namespace QM::Core
