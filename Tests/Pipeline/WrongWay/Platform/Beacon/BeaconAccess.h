#pragma once

#include <QNetworkAccessManager>

// A header that hands out a manager: whatever includes it sees the manager's class.
QNetworkAccessManager& beaconNetwork();
