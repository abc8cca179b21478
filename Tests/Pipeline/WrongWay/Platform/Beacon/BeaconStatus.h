#pragma once

#include <QNetworkReply>

// A header that includes Qt's reply header for its error codes: its includers have the manager's
// class, but are read for get and post only where they reach a manager.
bool beaconLost(QNetworkReply::NetworkError error);
