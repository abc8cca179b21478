/*
 * Serves HTTP on a loopback port that the system picks. The constructor starts listening and wires
 * each new socket. serve gathers each socket's bytes until the headers and the body they announce
 * are in. answer then picks a reply from the method and path alone. Each connection gets one reply
 * and is closed, and its buffered bytes are dropped once it is answered or disconnects.
 */
#include "TourBackend.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QTcpSocket>

namespace {

// Builds a whole HTTP/1.1 reply. Any status but 200 gets the reason phrase Not Found, and
// Connection: close tells the client that nothing follows this one body.
QByteArray response(int status, const QByteArray& contentType, const QByteArray& body) {
    return "HTTP/1.1 " + QByteArray::number(status) + (status == 200 ? " OK" : " Not Found") +
           "\r\nContent-Type: " + contentType + "\r\nContent-Length: " + QByteArray::number(body.size()) +
           "\r\nConnection: close\r\n\r\n" + body;
}

constexpr const char page[] = R"(<!doctype html><html><head><meta charset="utf-8"><title>Invoices</title></head>
<body style="font-family: sans-serif; margin: 24px">
<h1>Invoices</h1>
<p>Served by the tour's own backend on this machine.</p>
<table style="width: 100%; border-collapse: collapse">
<tr><th align="left">Customer</th><th align="right">Total</th></tr>
<tr><td>Corner Bakery</td><td align="right">$ 42.00</td></tr>
<tr><td>Blue Bicycle Repair</td><td align="right">$ 118.50</td></tr>
</table></body></html>)";

} // namespace

TourBackend::TourBackend(QObject* parent) : QObject(parent) {
    // Port 0 lets the system choose a free port, so URLs are built from serverPort on each call
    // instead of being fixed.
    server_.listen(QHostAddress::LocalHost, 0);
    connect(&server_, &QTcpServer::newConnection, this, [this] {
        // Drains every pending socket, since one newConnection signal may stand for several
        // connections.
        while (QTcpSocket* socket = server_.nextPendingConnection()) {
            // deleteLater rather than delete, because the socket is still delivering this signal;
            // the partial request goes with it.
            connect(socket, &QTcpSocket::disconnected, this, [this, socket] {
                requests_.remove(socket);
                socket->deleteLater();
            });
            // Bytes may come in several pieces, so serve runs on each readyRead and keeps what it
            // has so far.
            connect(socket, &QTcpSocket::readyRead, this, [this, socket] { serve(socket); });
        }
    });
}

QUrl TourBackend::apiBaseURL() const {
    return QUrl(QStringLiteral("http://127.0.0.1:%1/ttp/v3").arg(server_.serverPort()));
}

void TourBackend::serve(QTcpSocket* socket) {
    // Answers once the whole request is in: the headers, then the body they announce.
    QByteArray& request = requests_[socket];
    request += socket->readAll();
    const qsizetype headerEnd = request.indexOf("\r\n\r\n");
    // Headers still incomplete: the buffer waits for the next readyRead.
    if (headerEnd < 0) return;
    qsizetype length = 0;
    for (const QByteArray& line : request.left(headerEnd).split('\n'))
        if (line.toLower().startsWith("content-length:")) length = line.mid(15).trimmed().toLongLong();
    // Example: headers end at index 100 with a 20-byte body, so 124 bytes are needed (100, plus 4
    // for the blank line, plus 20).
    if (request.size() < headerEnd + 4 + length) return;
    // "POST /ttp/v3/login HTTP/1.1" splits into method and path; value() gives an empty array when
    // a part is missing, which falls to 404.
    const QList<QByteArray> requestLine = request.left(request.indexOf("\r\n")).split(' ');
    requests_.remove(socket);
    socket->write(answer(requestLine.value(0), requestLine.value(1)));
    socket->disconnectFromHost();
}

QByteArray TourBackend::answer(const QByteArray& method, const QByteArray& path) const {
    // startsWith lets a path with a query string still match.
    if (method == "POST" && path.startsWith("/ttp/v3/login")) {
        // The login points every module URL at this server's own /feature page on the same port.
        const QString pageURL =
            QStringLiteral("http://127.0.0.1:%1/feature?qm-auth=PLACEHOLDER").arg(server_.serverPort());
        const QJsonObject login{{"accessToken", "tour-access-token"},
                                {"status", QJsonObject{{"kind", "NotEnabled"},
                                                       {"status", QJsonObject{{"presentableDescription", "Tour"}}}}}};
        const QJsonObject data{{"loginStatus", "LoginSuccess"},
                               {"login", login},
                               {"moduleUrls", QJsonObject{{"paymentFormModuleUrl", pageURL},
                                                          {"invoicingModuleUrl", pageURL},
                                                          {"fullQuillMarkUrl", pageURL},
                                                          {"checkoutPagesUrl", pageURL}}},
                               {"tapToPayRates", QJsonValue::Null},
                               {"showTtpAffordance", false}};
        const QJsonObject envelope{
            {"id", "tour"}, {"date", "2026-01-01T12:00:00.000Z"}, {"result", "Success"}, {"data", data}};
        return response(200, "application/json", QJsonDocument(envelope).toJson(QJsonDocument::Compact));
    }
    if (method == "GET" && path.startsWith("/feature")) return response(200, "text/html; charset=utf-8", page);
    // Every other method or path is answered 404.
    return response(404, "text/plain", "not here");
}
