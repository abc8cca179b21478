#include "Platform/Beacon/BeaconStatus.h"

// Has the reply header through a kit header and names no manager, but takes a get by member
// pointer and calls through one (a reply's manager may be the sender): the pipeline test must
// reject each.
template <typename Sender>
QNetworkReply* relay(Sender* sender, const QNetworkRequest& request) {
    auto send = &Sender::get;
    return (sender->*send)(request);
}
