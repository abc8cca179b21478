#pragma once

#include <chrono>
#include <functional>
#include <mutex>

#include <QByteArray>
#include <QJsonArray>
#include <QJsonObject>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>
#include <QUrl>
#include <QVariantMap>

#include "Platform/Namespace.h"
#include "Platform/Network/RequestSender.h"

namespace QM::Platform {

// The analytics event client: identify a user, track named events with properties, and
// deliver them as JSON batches over HTTP, through the request pipeline it is given. With no
// endpoint it only logs the event names. Safe to call from any thread; delivery happens on the
// thread that made the client.
class AnalyticsClient : public QObject {
    Q_OBJECT

public:
    struct Configuration {
        QString writeKey;
        QUrl endpoint; // empty: log only
        bool trackApplicationLifecycleEvents = true;
        int flushAt = 1; // deliver once this many events are queued
        std::chrono::milliseconds flushInterval{1000};
        std::function<void(const QString&)> log;                 // where names go without an endpoint
        std::function<QByteArray(const QJsonObject&)> serialize; // body writer (exact decimals)
        // The kit's request pipeline, which bounds each delivery; without one nothing is sent.
        RequestSender send;
        // A delivery ends within this from its start, answered or not.
        std::chrono::milliseconds timeout{30'000};
    };

    explicit AnalyticsClient(Configuration configuration, QObject* parent = nullptr);
    ~AnalyticsClient() override;

    void identify(const QString& userId, const QVariantMap& traits);
    void track(const QString& event, const QJsonObject& properties);
    // Forgets the identified user; queued events keep the identity they were made with.
    void reset();
    // Sends every queued event now.
    void flush();

    QString userId() const;
    QString anonymousId() const;
    const Configuration& configuration() const { return configuration_; }

private:
    void enqueue(QJsonObject message);
    void deliver(QJsonArray batch);

    Configuration configuration_;
    // Gone just before the application object: nothing is sent once the application has ended.
    QPointer<QObject> applicationRuns_;
    QTimer flushTimer_;
    mutable std::mutex mutex_; // guards everything below
    QString userId_;
    QString anonymousId_;
    QJsonArray queue_;
};

} // namespace QM::Platform
