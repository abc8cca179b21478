#include <QNetworkAccessManager>
#include <QRegularExpression>

// Sees the manager and names its calls only in a note and a text: the pipeline test lets it be.
bool mentionsSend(const QString& line) {
    // network->post(request, body) is the pipeline's; &QNetworkAccessManager::put too.
    static const QRegularExpression send(QStringLiteral("(->|\\.)(get|post)\\(|.*->\\*"));
    return send.match(line).hasMatch();
}
