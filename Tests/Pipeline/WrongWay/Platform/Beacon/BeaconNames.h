#pragma once

#include <QNetworkAccessManager>

// Other names for the manager, which no pattern of a call knows: the pipeline test must reject
// each.
using BeaconNetwork = QNetworkAccessManager;
typedef const QNetworkAccessManager* BeaconHandle;

// Classes built on the manager, whose own calls name no manager: the pipeline test must reject
// each.
class BeaconMirror : public QNetworkAccessManager {
public:
    QNetworkReply* mirror(const QNetworkRequest& request) { return get(request); }
};
struct BeaconEcho : QNetworkAccessManager {};
