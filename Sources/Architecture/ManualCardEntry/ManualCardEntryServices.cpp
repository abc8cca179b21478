/*
 * Provides the live and the fallback forms of the two services the keyed charge calls. The live
 * `cardRef` wraps the settings' API key in a `Secret` and hands off to `requestCardRef`. The live
 * `collectDeviceData` configures the shared device-data collector as `DeviceDataClient::live`
 * does, then packs the three completion values into one `DeviceData`. The fallbacks report their
 * endpoint by name and answer with a failure carrying the unimplemented message.
 */
#include "Architecture/ManualCardEntry/ManualCardEntryServices.h"

#include "Architecture/Namespace.h"
#include "Core/Network/PipelineSender.h"
#include "Core/SettingsTable.h"
#include "Core/Unimplemented.h"
#include "Platform/DeviceDataCollector/DeviceDataCollector.h"

namespace QM::Architecture {

ManualCardEntryServices ManualCardEntryServices::live() {
    ManualCardEntryServices services;
    // Parameters are taken by value because the coroutine suspends, and references could dangle
    // across the `co_await`.
    services.cardRef = [](Mode mode, ManualCardEntrySettings settings, ManualCardExpandedProcessingDetails details,
                          std::optional<QString> token) -> QCoro::Task<CardRefResult> {
        const Secret key(settings.cdeAPIKey);
        co_return co_await ManualCardEntryCardRef::requestCardRef(std::move(mode), key, std::move(token),
                                                                  std::move(settings), std::move(details));
    };
    // Each call rewrites the shared collector's merchant, location mode, sender, URL and
    // environment before collecting.
    services.collectDeviceData = [](Mode mode, ManualCardEntrySettings settings, std::function<void(DeviceData)> done) {
        auto& collector = DeviceDataCollector::shared();
        collector.merchantID = settings.kountMerchantID;
        collector.debug = false;
        collector.locationCollectorConfig = DeviceDataCollector::LocationCollection::withoutAsking;
        // The collector's answer is a status; its body is not read.
        collector.send = PipelineSender::make(1024 * 1024);
        // Device data goes only over https in release, as every other host does.
        collector.collectorURL =
            SettingsTable::deviceDataCollectorUrl.value(mode.isRelease(), DeviceDataCollector::defaultCollectorURL);
        // Production only when the settings say production; anything else is test.
        collector.environment = settings.kountEnvironment == Status::Enabled::KountSdkOptions::Environment::production
                                    ? DeviceDataCollector::Environment::production
                                    : DeviceDataCollector::Environment::test;
        DeviceDataAnalyticsController controller(collector);
        controller.analyticsEnvironment = collector.environment;
        // The adapter turns the controller's three-value completion into the one `DeviceData` the
        // effect expects; `done` is moved into it.
        controller.collect(
            {}, true,
            [done = std::move(done)](const QString& sessionID, bool success, const std::optional<QString>& error) {
                done(DeviceData{sessionID, success, error});
            });
    };
    return services;
}

// The fallback fails as `cardRefError`, so the effect reports it like any other card-reference
// failure.
ManualCardEntryServices::CardRef ManualCardEntryServices::unimplementedCardRef() {
    return [](Mode, ManualCardEntrySettings, ManualCardExpandedProcessingDetails,
              std::optional<QString>) -> QCoro::Task<CardRefResult> {
        const QString endpoint = QStringLiteral("ManualCardEntryServices.cardRef");
        Unimplemented::report(endpoint);
        co_return CardRefResult::failure(
            ManualCardEntryError::carrying(ManualCardEntryError::Kind::cardRefError, Unimplemented::message(endpoint)));
    };
}

ManualCardEntryServices::CollectDeviceData ManualCardEntryServices::unimplementedCollectDeviceData() {
    return [](Mode, ManualCardEntrySettings, std::function<void(DeviceData)> done) {
        const QString endpoint = QStringLiteral("ManualCardEntryServices.collectDeviceData");
        Unimplemented::report(endpoint);
        // `done` is checked because an empty `std::function` throws when called. The session id is
        // empty and success is `false`.
        if (done) done(DeviceData{QString(), false, Unimplemented::message(endpoint)});
    };
}

} // namespace QM::Architecture
