#include <functional>
#include <type_traits>

#include "Platform/Beacon/BeaconNames.h"

// Sends by member pointer, or by a call that names its class: the pipeline test must reject
// each.
QNetworkReply* fetch(QNetworkAccessManager* network, const QNetworkRequest& request) {
    auto send = &std::remove_pointer_t<decltype(network)>::get;
    return (network->*send)(request);
}

QNetworkReply* upload(QNetworkAccessManager& network, const QNetworkRequest& request, const QByteArray& body) {
    return std::invoke(&std::remove_reference_t<decltype(network)>::put, network, request, body);
}

QNetworkReply* drop(QNetworkAccessManager& network, const QNetworkRequest& request) {
    auto remove = &QNetworkAccessManager::deleteResource;
    return (network.*remove)(request);
}

QNetworkReply* again(QNetworkAccessManager* network, const QNetworkRequest& request) {
    return network->BeaconNetwork::head(request);
}
