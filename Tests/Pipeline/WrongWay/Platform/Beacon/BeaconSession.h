#pragma once

#include "Platform/Beacon/BeaconStatus.h"

// Has the manager's class through the reply header and hands one out: its includers see it.
QNetworkAccessManager& beaconSession();
