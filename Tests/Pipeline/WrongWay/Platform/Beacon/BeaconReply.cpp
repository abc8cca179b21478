#include <functional>

#include <QNetworkReply>

// Reaches a manager through the reply header alone, its arguments wrapped onto the next line or
// its call named by pointer: the pipeline test must reject each.
// clang-format off
QNetworkReply* again(QNetworkReply* earlier, const QNetworkRequest& request) {
    return earlier->manager()->get(
        request);
}
// clang-format on

QNetworkReply* resend(QNetworkAccessManager* network, const QNetworkRequest& request) {
    return std::invoke(&QNetworkAccessManager::head, network, request);
}
