/*
 * Queues analytics messages under a mutex and stamps each with a message id, a UTC timestamp and
 * the current anonymous and user ids. The queue is sent as one batch when it reaches flushAt, on
 * each timer tick and when the application is about to quit. A full queue is flushed at once on
 * the client's own thread and posted to that thread from any other. Delivery either logs each
 * message's name when there is no endpoint, or posts a JSON body holding the batch and a send time
 * through the given request sender while the application object still exists.
 */
#include "Platform/AnalyticsClient/AnalyticsClient.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QJsonDocument>
#include <QNetworkRequest>
#include <QThread>
#include <QUuid>

#include "Platform/Application/ApplicationExit.h"
#include "Platform/Namespace.h"

namespace QM::Platform {

namespace {

// UTC with milliseconds, so messages queued within the same second still differ in their
// timestamps.
QString timestamp() { return QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs); }

QString newId() { return QUuid::createUuid().toString(QUuid::WithoutBraces); }

} // namespace

AnalyticsClient::AnalyticsClient(Configuration configuration, QObject* parent)
    : QObject(parent), configuration_(std::move(configuration)), anonymousId_(newId()) {
    if (!configuration_.serialize) {
        configuration_.serialize = [](const QJsonObject& object) {
            return QJsonDocument(object).toJson(QJsonDocument::Compact);
        };
    }
    // Values below one become one, which delivers each message as soon as it is queued.
    if (configuration_.flushAt < 1) configuration_.flushAt = 1;
    // A child sentinel handed to the exit machinery: it is deleted just before the application
    // object goes, and deliver() then finds the pointer null and sends nothing.
    applicationRuns_ = new QObject(this);
    releaseBeforeApplicationExit(applicationRuns_);
    flushTimer_.setInterval(configuration_.flushInterval);
    connect(&flushTimer_, &QTimer::timeout, this, &AnalyticsClient::flush);
    flushTimer_.start();
    if (QCoreApplication::instance()) {
        connect(QCoreApplication::instance(), &QCoreApplication::aboutToQuit, this, &AnalyticsClient::flush);
    }
    // Tracked from the constructor, before any identify, so it carries only the anonymous id; with
    // flushAt at 1 it is delivered at once, since this is the client's own thread.
    if (configuration_.trackApplicationLifecycleEvents) track(QStringLiteral("Application Opened"), {});
}

AnalyticsClient::~AnalyticsClient() = default;

void AnalyticsClient::identify(const QString& userId, const QVariantMap& traits) {
    QJsonObject message{{QStringLiteral("type"), QStringLiteral("identify")},
                        {QStringLiteral("traits"), QJsonObject::fromVariantMap(traits)}};
    {
        std::lock_guard lock(mutex_);
        // Set before the message is queued, so the identify message itself carries the new user
        // id.
        userId_ = userId;
    }
    enqueue(std::move(message));
}

void AnalyticsClient::track(const QString& event, const QJsonObject& properties) {
    enqueue(QJsonObject{{QStringLiteral("type"), QStringLiteral("track")},
                        {QStringLiteral("event"), event},
                        {QStringLiteral("properties"), properties}});
}

void AnalyticsClient::reset() {
    std::lock_guard lock(mutex_);
    userId_.clear();
    // Messages already queued keep the old ids; only later ones get the new anonymous id and no
    // user id.
    anonymousId_ = newId();
}

QString AnalyticsClient::userId() const {
    std::lock_guard lock(mutex_);
    return userId_;
}

QString AnalyticsClient::anonymousId() const {
    std::lock_guard lock(mutex_);
    return anonymousId_;
}

void AnalyticsClient::enqueue(QJsonObject message) {
    bool full = false;
    {
        std::lock_guard lock(mutex_);
        // Stamped under the lock so the ids read match the identity at the moment of queuing, even
        // while identify or reset runs on another thread.
        message.insert(QStringLiteral("messageId"), newId());
        message.insert(QStringLiteral("timestamp"), timestamp());
        message.insert(QStringLiteral("anonymousId"), anonymousId_);
        if (!userId_.isEmpty()) message.insert(QStringLiteral("userId"), userId_);
        queue_.append(message);
        // Example: with flushAt at 3 and two messages queued, the third makes the size 3 and
        // triggers a flush; the timer sends batches that never fill.
        full = queue_.size() >= configuration_.flushAt;
    }
    if (!full) return;
    if (QThread::currentThread() == thread()) {
        flush();
    } else {
        // Posted to the client's thread, so flush, delivery and the sender always run there.
        QMetaObject::invokeMethod(this, &AnalyticsClient::flush, Qt::QueuedConnection);
    }
}

void AnalyticsClient::flush() {
    QJsonArray batch;
    {
        std::lock_guard lock(mutex_);
        // The queue is emptied under the lock and sent outside it, so messages queued during
        // delivery go into the next batch.
        batch.swap(queue_);
    }
    if (!batch.isEmpty()) deliver(std::move(batch));
}

void AnalyticsClient::deliver(QJsonArray batch) {
    if (configuration_.endpoint.isEmpty()) {
        if (!configuration_.log) return;
        for (const auto& item : batch) {
            const QJsonObject message = item.toObject();
            const QString name = message.value(QStringLiteral("type")).toString() == QLatin1String("identify")
                                     ? QStringLiteral("identify")
                                     : message.value(QStringLiteral("event")).toString();
            configuration_.log(QStringLiteral("Analytics: ") + name);
        }
        return;
    }
    // Once the application has ended, or without a sender, the batch is dropped.
    if (!applicationRuns_ || !configuration_.send) return;
    QNetworkRequest request(configuration_.endpoint);
    request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/json"));
    // Basic authorization with the write key as the user and an empty password: the key and a
    // colon, base64-encoded.
    request.setRawHeader("Authorization", "Basic " + (configuration_.writeKey + QLatin1Char(':')).toUtf8().toBase64());
    request.setTransferTimeout(int(configuration_.timeout.count()));
    const QJsonObject body{{QStringLiteral("batch"), batch}, {QStringLiteral("sentAt"), timestamp()}};
    // Delivery failures stay inside the client: the batch is dropped, nothing is retried.
    configuration_.send(request, QByteArrayLiteral("POST"), configuration_.serialize(body), [](int, const QString&) {});
}

} // namespace QM::Platform
