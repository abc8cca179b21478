#pragma once

#include <functional>
#include <optional>

#include <QString>
#include <QUrl>

#include "Platform/Namespace.h"
#include "Platform/Network/RequestSender.h"

namespace QM::Platform {

// The fraud-scoring service's device-data collector: one shared collector holding the
// merchant's values, and analytics controllers that each run one collection. A collection
// posts what it knows of this device to the collector URL and reports on the main thread.
class DeviceDataCollector {
public:
    enum class LocationCollection { askForPermission = 0, withoutAsking = 1, skip = 2 };
    enum class Environment { test = 1, production = 2 };

    static DeviceDataCollector& shared();

    QString merchantID;
    bool debug = false;
    LocationCollection locationCollectorConfig = LocationCollection::askForPermission;
    Environment environment = Environment::test;
    static QUrl defaultCollectorURL() { return QUrl(QStringLiteral("https://device-data.quillmark.co/v1/collect")); }
    QUrl collectorURL = defaultCollectorURL();
    int timeoutMs = 30000;
    // The kit's request pipeline; a collection without one fails.
    RequestSender send;

private:
    DeviceDataCollector() = default;
};

class DeviceDataAnalyticsController {
public:
    // The session id used, whether the collection succeeded, and the error when there was one.
    using Completion = std::function<void(const QString& sessionID, bool success, const std::optional<QString>& error)>;

    explicit DeviceDataAnalyticsController(DeviceDataCollector& collector = DeviceDataCollector::shared())
        : collector_(collector) {}

    DeviceDataCollector::Environment analyticsEnvironment = DeviceDataCollector::Environment::test;

    // An empty session id makes a new one. The completion runs once, on the main thread.
    void collect(QString sessionID, bool analyticsSwitch, Completion completion);

private:
    DeviceDataCollector& collector_;
};

} // namespace QM::Platform
