#pragma once

#include <memory>
#include <optional>

#include "Architecture/Analytics/Analytics.h"

namespace QM {

// Where a screen's analytics events go: the flow's analytics, handed down with the screen's store
// or to its constructor. A screen built without one (a picture on its own) tracks nothing.
class Tracker {
public:
    Tracker() = default;
    explicit Tracker(std::shared_ptr<Analytics> analytics) : analytics_(std::move(analytics)) {}

    void track(const AnalyticsEvent& event) const {
        if (analytics_) analytics_->track(event);
    }
    // The merchant the events are attached to, if one signed in.
    std::optional<Analytics::Identity> identity() const { return analytics_ ? analytics_->identity() : std::nullopt; }
    const std::shared_ptr<Analytics>& analytics() const { return analytics_; }

private:
    std::shared_ptr<Analytics> analytics_;
};

} // namespace QM
