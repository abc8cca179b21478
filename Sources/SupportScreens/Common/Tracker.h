#pragma once

#include <memory>
#include <optional>

#include "Architecture/Analytics/Analytics.h"
#include "Architecture/Analytics/AnalyticsService.h"
#include "SupportScreens/Namespace.h"

namespace QM::SupportScreens {

// Where a screen's analytics events go: the flow's analytics, handed down with the screen's store
// or to its constructor. A screen built without one (a picture on its own) tracks nothing.
class Tracker {
public:
    Tracker() = default;
    explicit Tracker(std::shared_ptr<Analytics> analytics)
        : analytics_(analytics), service_(AnalyticsService::live(std::move(analytics))) {}
    // The flow's own analytics client.
    explicit Tracker(AnalyticsService service) : service_(std::move(service)) {}

    void track(const AnalyticsEvent& event) const {
        if (service_) service_->track(event);
    }
    // The merchant the events are attached to, if one signed in.
    std::optional<Analytics::Identity> identity() const { return service_ ? service_->identity() : std::nullopt; }
    // The wrapper this tracker was made over, when it was made over one.
    const std::shared_ptr<Analytics>& analytics() const { return analytics_; }

private:
    std::shared_ptr<Analytics> analytics_;
    std::optional<AnalyticsService> service_;
};

} // namespace QM::SupportScreens
