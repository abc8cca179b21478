#include "Platform/Beacon/BeaconStatus.h"

// Has the reply header only through a kit header, and sends through the reply's manager at once
// or kept: the pipeline test must reject each.
QNetworkReply* retry(QNetworkReply* reply) { return reply->manager()->get(reply->request()); }

QNetworkReply* retryLater(QNetworkReply* reply, const QByteArray& body) {
    auto* network = reply->manager();
    return network->post(reply->request(), body);
}
