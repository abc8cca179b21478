#include "Platform/Beacon/BeaconContent.h"
#include "Platform/Beacon/BeaconStatus.h"

// Has the reply header through a kit header and includes one that names the manager but hands
// none out, and gets with the kit's own call: the pipeline test lets it be.
QByteArray fetchNotice(const QUrl& url) { return BeaconContent::shared().get(url); }
