/*
 * Posts one device report to a collector and tells the caller how it went. shared holds a single
 * process-wide collector. collect builds a JSON body from the collector's merchant id, the session
 * id, the environment, the analytics and location settings and a description of the device. It
 * hands the body to the collector's send callback and maps the answer to completion(sessionID,
 * succeeded, error).
 */
#include "Platform/DeviceDataCollector/DeviceDataCollector.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QLocale>
#include <QNetworkRequest>
#include <QSysInfo>
#include <QTimeZone>
#include <QUuid>

#include "Platform/Namespace.h"

namespace QM::Platform {

DeviceDataCollector& DeviceDataCollector::shared() {
    static DeviceDataCollector collector;
    return collector;
}

void DeviceDataAnalyticsController::collect(QString sessionID, bool analyticsSwitch, Completion completion) {
    // A missing id is replaced by a fresh UUID of 32 hex digits without braces or dashes, and
    // completion receives that id.
    if (sessionID.isEmpty()) sessionID = QUuid::createUuid().toString(QUuid::Id128);
    const QJsonObject device{{QStringLiteral("os"), QSysInfo::prettyProductName()},
                             {QStringLiteral("kernel"), QSysInfo::kernelVersion()},
                             {QStringLiteral("cpu"), QSysInfo::currentCpuArchitecture()},
                             {QStringLiteral("locale"), QLocale().name()},
                             {QStringLiteral("timeZone"), QString::fromUtf8(QTimeZone::systemTimeZoneId())}};
    // The two enum settings go out as their integer values.
    const QJsonObject body{{QStringLiteral("merchantId"), collector_.merchantID},
                           {QStringLiteral("sessionId"), sessionID},
                           {QStringLiteral("environment"), static_cast<int>(analyticsEnvironment)},
                           {QStringLiteral("analytics"), analyticsSwitch},
                           {QStringLiteral("locationCollection"), static_cast<int>(collector_.locationCollectorConfig)},
                           {QStringLiteral("device"), device}};

    // Without a send callback, completion runs at once, before collect returns.
    if (!collector_.send) {
        completion(sessionID, false, QStringLiteral("No way to reach the collector."));
        return;
    }
    QNetworkRequest request(collector_.collectorURL);
    request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/json"));
    request.setTransferTimeout(collector_.timeoutMs);
    collector_.send(request, QByteArrayLiteral("POST"), QJsonDocument(body).toJson(QJsonDocument::Compact),
                    [sessionID, completion = std::move(completion)](int status, const QString& error) {
                        // Status 0 is taken as no answer and passes send's error text on, and any
                        // 2xx succeeds. Any other status fails with its number; 404, for example,
                        // gives "The collector answered with status 404."
                        if (status == 0) {
                            completion(sessionID, false, error);
                        } else if (status < 200 || status > 299) {
                            completion(sessionID, false,
                                       QStringLiteral("The collector answered with status %1.").arg(status));
                        } else {
                            completion(sessionID, true, std::nullopt);
                        }
                    });
}

} // namespace QM::Platform
