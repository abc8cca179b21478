#include "Platform/Beacon/BeaconAccess.h"

#include <QNetworkReply>

// Gets through the manager a kit header hands it: the pipeline test must reject it too.
QNetworkReply* ping(const QUrl& url) {
    const QNetworkRequest request(url);
    return beaconNetwork().get(request);
}
