#pragma once

#include <memory>
#include <mutex>
#include <optional>

#include <QJsonObject>
#include <QString>
#include <QStringList>

#include <Quillmark/Mode.h>

#include "Architecture/Analytics/AnalyticsEvent.h"
#include "Architecture/Namespace.h"
#include "Platform/AnalyticsClient/AnalyticsClient.h"
#include "ProximityReader/Reporting/ProcessorAnalytics.h"

namespace QM::Architecture {

// The kit's one analytics wrapper: configures the event client once per process, attaches
// the merchant's identity, and turns each event into a tracked event plus a notification.
class Analytics {
public:
    struct Identity {
        QString id;
        Mode mode;
        QString email;
    };

    static Analytics& shared();
    // What the shared wrapper's client is made with, read from the settings now: the endpoint,
    // the key, and the kit's request pipeline with the bounds of a delivery.
    static AnalyticsClient::Configuration sharedClientConfiguration();

    // A wrapper over its own client (the shared one reads its client from the settings).
    explicit Analytics(std::unique_ptr<AnalyticsClient> client);
    ~Analytics();

    void identify(const QString& id, const Mode& mode, const QString& email);
    void reset();
    void track(const AnalyticsEvent& event);

    std::optional<Identity> identity() const;
    AnalyticsClient& client() { return *client_; }

    // The properties that `track` sends for the event.
    QJsonObject properties(const AnalyticsEvent& event) const;
    // The last 10 log entries, oldest first, each as "[date] line".
    static QStringList recentLogLines();

    // The hooks through which the card-reading and processor code, which sits below this
    // library, reports its internal errors and declines to the shared wrapper.
    static ProcessorAnalytics processorAnalytics();

private:
    QJsonObject connectivity() const;

    std::unique_ptr<AnalyticsClient> client_;
    mutable std::mutex mutex_; // guards identity_: tracks come from processor threads too
    std::optional<Identity> identity_;
};

} // namespace QM::Architecture
