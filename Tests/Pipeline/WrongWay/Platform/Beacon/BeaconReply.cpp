#include <functional>

#include <QNetworkReply>

// Reaches a manager through the reply header alone, its arguments wrapped onto the next line or
// its call named by pointer: the pipeline test must reject each.
QNetworkReply* again(QNetworkReply* earlier, const QNetworkRequest& request) {
    return earlier->manager()->get(
        request);
}

QNetworkReply* resend(QNetworkAccessManager* network, const QNetworkRequest& request) {
    return std::invoke(&QNetworkAccessManager::head, network, request);
}
