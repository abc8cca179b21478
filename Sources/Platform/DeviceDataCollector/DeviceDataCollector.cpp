#include "Platform/DeviceDataCollector/DeviceDataCollector.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QLocale>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSysInfo>
#include <QTimeZone>
#include <QUuid>

#include "Platform/Application/ApplicationExit.h"

namespace QM {

DeviceDataCollector& DeviceDataCollector::shared() {
    static DeviceDataCollector collector;
    return collector;
}

QNetworkAccessManager& DeviceDataCollector::network() {
    if (!network_) {
        network_ = new QNetworkAccessManager();
        releaseBeforeApplicationExit(network_);
    }
    return *network_;
}

void DeviceDataAnalyticsController::collect(QString sessionID, bool analyticsSwitch, Completion completion) {
    if (sessionID.isEmpty()) sessionID = QUuid::createUuid().toString(QUuid::Id128);
    const QJsonObject device{{QStringLiteral("os"), QSysInfo::prettyProductName()},
                             {QStringLiteral("kernel"), QSysInfo::kernelVersion()},
                             {QStringLiteral("cpu"), QSysInfo::currentCpuArchitecture()},
                             {QStringLiteral("locale"), QLocale().name()},
                             {QStringLiteral("timeZone"), QString::fromUtf8(QTimeZone::systemTimeZoneId())}};
    const QJsonObject body{{QStringLiteral("merchantId"), collector_.merchantID},
                           {QStringLiteral("sessionId"), sessionID},
                           {QStringLiteral("environment"), static_cast<int>(analyticsEnvironment)},
                           {QStringLiteral("analytics"), analyticsSwitch},
                           {QStringLiteral("locationCollection"), static_cast<int>(collector_.locationCollectorConfig)},
                           {QStringLiteral("device"), device}};

    QNetworkRequest request(collector_.collectorURL);
    request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/json"));
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    request.setTransferTimeout(collector_.timeoutMs);
    QNetworkReply* reply = collector_.network().post(request, QJsonDocument(body).toJson(QJsonDocument::Compact));
    QObject::connect(reply, &QNetworkReply::finished, reply, [reply, sessionID, completion = std::move(completion)] {
        reply->deleteLater();
        const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
        if (!status.isValid()) {
            completion(sessionID, false, reply->errorString());
        } else if (status.toInt() < 200 || status.toInt() > 299) {
            completion(sessionID, false, QStringLiteral("The collector answered with status %1.").arg(status.toInt()));
        } else {
            completion(sessionID, true, std::nullopt);
        }
    });
}

} // namespace QM
