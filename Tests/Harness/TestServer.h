#pragma once

#include <functional>
#include <memory>
#include <vector>

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTcpServer>
#include <QUrl>
#include <QUrlQuery>

namespace QM::Test {

// A small HTTP/1.1 server on 127.0.0.1 (ephemeral port) that plays the backend,
// the processor or the content server in tests. Routes check what they receive
// and answer, or fail on cue: a status, a delay, a dropped connection, a
// truncated body, any content type.
class TestServer : public QObject {
    Q_OBJECT
public:
    struct Request {
        QString method;
        QString path;
        QUrlQuery query;
        QMap<QString, QString> headers; // lower-case names
        QByteArray body;
        QString header(const QString& name) const { return headers.value(name.toLower()); }
    };
    // Holds back the answers given it until the test releases it: for a test that orders answers
    // by its own events, which a loaded machine cannot reorder as it can a delay.
    class Hold {
    public:
        void release();

    private:
        friend class TestServer;
        bool released_ = false;
        std::vector<std::function<void()>> waiting_;
    };
    struct Reply {
        Reply(int status = 200, QByteArray body = {}) : status(status), body(std::move(body)) {}
        int status = 200;
        QByteArray body;
        QByteArray contentType = "application/json";
        QList<std::pair<QByteArray, QByteArray>> headers;
        int delayMs = 0;
        bool drop = false;          // close the connection without an answer
        int truncateAt = -1;        // send the full Content-Length but only this many body bytes
        int trickleMs = 0;          // send the body one byte at a time, this many ms apart
        bool endlessChunks = false; // a chunked body that never ends, sent as fast as it is read
        std::shared_ptr<Hold> hold; // sent once this is released (and its delay has passed)
        static Reply json(const QByteArray& body, int status = 200) { return Reply{status, body}; }
    };
    using Handler = std::function<Reply(const Request&)>;

    explicit TestServer(QObject* parent = nullptr);
    ~TestServer() override;

    // Exact path match, or a prefix match when the route path ends with '*'.
    void route(const QString& method, const QString& path, Handler handler);
    void clearRoutes();
    QUrl url(const QString& path = {}) const;
    quint16 port() const;
    // A port on 127.0.0.1 that refuses connections: bound, then closed.
    static quint16 closedPort();
    QList<Request> requests() const { return requests_; }
    QList<Request> requestsTo(const QString& path) const;
    void clearRequests() { requests_.clear(); }
    // A server whose requests nobody reads (a benchmark's) keeps none, so it does not grow as it runs.
    void keepRequests(bool keep) { keepRequests_ = keep; }
    // Connections accepted and not yet closed by either side.
    int openConnections() const { return openConnections_; }

private:
    struct Connection;
    void onNewConnection();
    void process(Connection* connection);
    void answer(const QPointer<QTcpSocket>& socket, Reply reply);
    void respond(QTcpSocket* socket, const Reply& reply);
    static void trickle(QTcpSocket* socket, const QByteArray& body, int intervalMs);
    static void streamChunks(QTcpSocket* socket);

    QTcpServer server_;
    QList<std::tuple<QString, QString, Handler>> routes_;
    QList<Request> requests_;
    bool keepRequests_ = true;
    int openConnections_ = 0;
};

} // namespace QM::Test
