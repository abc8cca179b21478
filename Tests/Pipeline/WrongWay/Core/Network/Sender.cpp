#include <QNetworkAccessManager>

// The pipeline itself sends with the manager: the pipeline test lets it be.
QNetworkReply* send(QNetworkAccessManager& manager, const QNetworkRequest& request, QIODevice* body) {
    return manager.sendCustomRequest(request, "POST", body);
}
