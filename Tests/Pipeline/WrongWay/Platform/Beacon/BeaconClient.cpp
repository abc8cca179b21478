#include "Platform/Beacon/BeaconClient.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>

// A client that posts with a manager of its own, around the pipeline's bounds: the pipeline
// test must reject it.
BeaconClient::BeaconClient() : network_(new QNetworkAccessManager(this)) {}

void BeaconClient::deliver(const QNetworkRequest& request, const QByteArray& body) {
    // No time-out, no size limit, redirects followed, Qt's own queue.
    QNetworkReply* reply = network_->post(request, body);
    connect(reply, &QNetworkReply::finished, reply, &QObject::deleteLater);
}
