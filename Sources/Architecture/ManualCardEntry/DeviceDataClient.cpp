/*
 * Builds the two forms of the `collect` function that `DeviceDataClient` holds. The live form
 * writes the merchant's settings and the build mode onto the shared device-data collector, then
 * runs one collection through an analytics controller that wraps it. Because each call rewrites
 * fields on that shared collector, a collection sees whatever the latest call set. The fallback
 * reports its endpoint by name and fails the completion at once.
 */
#include "Architecture/ManualCardEntry/DeviceDataClient.h"

#include "Core/Network/PipelineSender.h"
#include "Core/SettingsTable.h"
#include "Core/Unimplemented.h"
#include "Platform/DeviceDataCollector/DeviceDataCollector.h"

namespace QM {

DeviceDataClient DeviceDataClient::live() {
    DeviceDataClient client;
    client.collect = [](const Mode& mode, const ManualCardEntrySettings& settings, Completion completion) {
        auto& collector = DeviceDataCollector::shared();
        collector.merchantID = settings.kountMerchantID;
        collector.debug = false;
        collector.locationCollectorConfig = DeviceDataCollector::LocationCollection::withoutAsking;
        // The collector's answer is a status; its body is not read.
        collector.send = PipelineSender::make(1024 * 1024);
        // Device data goes only over https in release, as every other host does.
        collector.collectorURL =
            SettingsTable::deviceDataCollectorUrl.value(mode.isRelease(), DeviceDataCollector::defaultCollectorURL);
        // Only the production setting selects the production environment; any other value falls
        // through to test.
        collector.environment = settings.kountEnvironment == Status::Enabled::KountSdkOptions::Environment::production
                                    ? DeviceDataCollector::Environment::production
                                    : DeviceDataCollector::Environment::test;
        // The controller's analytics environment is copied from the collector so the two always
        // agree. The completion is moved in, and the controller decides when to call it.
        DeviceDataAnalyticsController controller(collector);
        controller.analyticsEnvironment = collector.environment;
        controller.collect({}, true, std::move(completion));
    };
    return client;
}

std::function<void(const Mode&, const ManualCardEntrySettings&, DeviceDataClient::Completion)>
DeviceDataClient::unimplemented() {
    return [](const Mode&, const ManualCardEntrySettings&, Completion completion) {
        const QString endpoint = QStringLiteral("DeviceDataClient.collect");
        Unimplemented::report(endpoint);
        // The check is needed because calling an empty `std::function` throws. The completion gets
        // an empty session id, `false` and the unimplemented message.
        if (completion) completion(QString(), false, Unimplemented::message(endpoint));
    };
}

} // namespace QM
