/*
 * Plays an HTTP/1.1 server on loopback for tests: each accepted socket gets a buffer that collects
 * bytes until a whole request (headers, blank line, Content-Length body) can be parsed, recorded
 * and matched against the routes, newest first. The handler's Reply then goes through answer(),
 * which parks it on an unreleased Hold or waits out its delay, and then respond(), which writes
 * the head and the body in the way the Reply asks. Held and delayed answers check through QPointer
 * that the server and socket still exist.
 */
#include "Harness/TestServer.h"

#include <utility>

#include <QPointer>
#include <QTcpSocket>
#include <QTimer>

namespace QM::Test {

// Per-socket state: the buffer keeps bytes read but not yet consumed as a complete request, across
// readyRead signals.
struct TestServer::Connection {
    QTcpSocket* socket = nullptr;
    QByteArray buffer;
};

namespace {

// Statuses not listed get a generic phrase, so 418 goes out as "HTTP/1.1 418 Status".
QByteArray reasonPhrase(int status) {
    switch (status) {
    case 200: return "OK";
    case 201: return "Created";
    case 204: return "No Content";
    case 400: return "Bad Request";
    case 401: return "Unauthorized";
    case 403: return "Forbidden";
    case 404: return "Not Found";
    case 500: return "Internal Server Error";
    case 502: return "Bad Gateway";
    case 503: return "Service Unavailable";
    default: return "Status";
    }
}

} // namespace

TestServer::TestServer(QObject* parent) : QObject(parent) {
    connect(&server_, &QTcpServer::newConnection, this, &TestServer::onNewConnection);
    // Port 0 lets the system pick a free port, which url() and port() read back from the server.
    if (!server_.listen(QHostAddress::LocalHost, 0)) qFatal("TestServer could not listen on 127.0.0.1");
}

TestServer::~TestServer() {
    server_.close();
    // Closed while the count they keep is still here.
    qDeleteAll(server_.findChildren<QTcpSocket*>());
}

void TestServer::route(const QString& method, const QString& path, Handler handler) {
    // Later routes win, so a test can replace an answer mid-way.
    routes_.prepend({method.toUpper(), path, std::move(handler)});
}

void TestServer::clearRoutes() { routes_.clear(); }

QUrl TestServer::url(const QString& path) const {
    return QUrl(QStringLiteral("http://127.0.0.1:%1%2").arg(server_.serverPort()).arg(path));
}

quint16 TestServer::port() const { return server_.serverPort(); }

// Nothing listens on the port once the probe closes, so a connection to it is refused unless
// another socket binds it in the meantime.
quint16 TestServer::closedPort() {
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    const quint16 port = probe.serverPort();
    probe.close();
    return port;
}

QList<TestServer::Request> TestServer::requestsTo(const QString& path) const {
    QList<Request> out;
    for (const auto& r : requests_)
        if (r.path == path) out.append(r);
    return out;
}

void TestServer::onNewConnection() {
    while (QTcpSocket* socket = server_.nextPendingConnection()) {
        auto connection = std::make_shared<Connection>();
        connection->socket = socket;
        // The lambda's capture keeps the Connection alive as long as the socket's connection to
        // this lambda lasts.
        connect(socket, &QTcpSocket::readyRead, this, [this, connection] {
            connection->buffer += connection->socket->readAll();
            process(connection.get());
        });
        ++openConnections_;
        // deleteLater rather than delete, since the socket is still emitting this signal.
        connect(socket, &QTcpSocket::disconnected, this, [this, socket] {
            --openConnections_;
            socket->deleteLater();
        });
    }
}

void TestServer::process(Connection* connection) {
    // Loops because one read can carry several pipelined requests; each pass consumes one, and it
    // returns when no complete request is left.
    for (;;) {
        const qsizetype headerEnd = connection->buffer.indexOf("\r\n\r\n");
        if (headerEnd < 0) return;
        // Splitting on '\n' and trimming each line also removes the '\r'.
        const QList<QByteArray> lines = connection->buffer.left(headerEnd).split('\n');
        Request request;
        const QList<QByteArray> requestLine = lines.value(0).trimmed().split(' ');
        request.method = QString::fromLatin1(requestLine.value(0));
        const QUrl target(QString::fromLatin1(requestLine.value(1)));
        request.path = target.path();
        request.query = QUrlQuery(target);
        qsizetype contentLength = 0;
        for (qsizetype i = 1; i < lines.size(); ++i) {
            const QByteArray line = lines.at(i).trimmed();
            const qsizetype colon = line.indexOf(':');
            // Lines with no colon, or one at the start (an empty name), are skipped.
            if (colon <= 0) continue;
            const QString name = QString::fromLatin1(line.left(colon)).trimmed().toLower();
            const QString value = QString::fromUtf8(line.mid(colon + 1)).trimmed();
            request.headers.insert(name, value);
            if (name == QLatin1String("content-length")) contentLength = value.toLongLong();
        }
        // Waits for the whole body: with the blank line found at offset 100 and Content-Length 20,
        // it needs 124 bytes buffered.
        if (connection->buffer.size() < headerEnd + 4 + contentLength) return;
        request.body = connection->buffer.mid(headerEnd + 4, contentLength);
        connection->buffer.remove(0, headerEnd + 4 + contentLength);
        if (keepRequests_) requests_.append(request);

        Reply reply{404, R"({"message":"no route"})"};
        for (const auto& [method, path, handler] : routes_) {
            const bool prefix = path.endsWith(QLatin1Char('*'));
            const bool pathMatches = prefix ? request.path.startsWith(path.chopped(1)) : request.path == path;
            if (pathMatches && (method == QLatin1String("*") || method == request.method)) {
                reply = handler(request);
                break;
            }
        }
        answer(connection->socket, std::move(reply));
    }
}

// Marked released before the waiting sends run, so each resubmitted answer passes the check in
// answer() instead of parking again.
void TestServer::Hold::release() {
    released_ = true;
    for (const auto& send : std::exchange(waiting_, {})) send();
}

void TestServer::answer(const QPointer<QTcpSocket>& socket, Reply reply) {
    // Once resubmitted, the reply carries no hold, so it goes straight on to its delay and
    // respond().
    if (reply.hold && !reply.hold->released_) {
        const std::shared_ptr<Hold> hold = std::exchange(reply.hold, nullptr); // the hold keeps no copy of itself
        hold->waiting_.push_back([self = QPointer<TestServer>(this), socket, reply] {
            if (self) self->answer(socket, reply);
        });
        return;
    }
    if (!socket) return;
    if (reply.delayMs > 0) {
        // The timer's context is the server, so it does not fire after the server is gone; the
        // socket is checked again at firing time.
        QTimer::singleShot(reply.delayMs, this, [this, socket, reply] {
            if (socket) respond(socket, reply);
        });
    } else {
        respond(socket, reply);
    }
}

void TestServer::respond(QTcpSocket* socket, const Reply& reply) {
    if (reply.drop) {
        socket->abort();
        return;
    }
    QByteArray head = "HTTP/1.1 " + QByteArray::number(reply.status) + ' ' + reasonPhrase(reply.status) + "\r\n";
    if (!reply.contentType.isEmpty()) head += "Content-Type: " + reply.contentType + "\r\n";
    if (reply.endlessChunks) head += "Transfer-Encoding: chunked\r\n";
    else head += "Content-Length: " + QByteArray::number(reply.body.size()) + "\r\n";
    for (const auto& [name, value] : reply.headers) head += name + ": " + value + "\r\n";
    head += "Connection: keep-alive\r\n\r\n";
    socket->write(head);
    if (reply.endlessChunks) return streamChunks(socket);
    if (reply.trickleMs > 0) return trickle(socket, reply.body, reply.trickleMs);
    if (reply.truncateAt >= 0) {
        socket->write(reply.body.left(reply.truncateAt));
        socket->flush();
        socket->disconnectFromHost();
        return;
    }
    socket->write(reply.body);
    socket->flush();
}

void TestServer::trickle(QTcpSocket* socket, const QByteArray& body, int intervalMs) {
    // The timer is a child of the socket and goes with it; the shared counter carries the position
    // from one tick to the next.
    auto* timer = new QTimer(socket);
    auto sent = std::make_shared<qsizetype>(0);
    connect(timer, &QTimer::timeout, socket, [socket, timer, body, sent] {
        if (*sent >= body.size()) return timer->stop();
        socket->write(body.mid((*sent)++, 1));
        socket->flush();
    });
    timer->start(intervalMs);
}

void TestServer::streamChunks(QTcpSocket* socket) {
    static const QByteArray piece = QByteArray::number(64 * 1024, 16) + "\r\n" + QByteArray(64 * 1024, 'x') + "\r\n";
    // A new piece whenever the last has left, so the server holds little while the client reads on.
    const auto more = [socket] {
        // Caps what is queued at about four pieces; each bytesWritten signal tops it up, so the
        // stream never ends while the socket lives.
        if (socket->bytesToWrite() < 4 * piece.size()) socket->write(piece);
    };
    connect(socket, &QTcpSocket::bytesWritten, socket, more);
    more();
}

} // namespace QM::Test
