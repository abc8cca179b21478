#include "Platform/Beacon/BeaconSession.h"

// Heads through the manager that header hands out: the pipeline test must reject it.
QNetworkReply* probe(const QNetworkRequest& request) { return beaconSession().head(request); }
