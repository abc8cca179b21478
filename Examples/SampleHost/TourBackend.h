#pragma once

#include <QHash>
#include <QObject>
#include <QTcpServer>
#include <QUrl>

// A stand-in backend on 127.0.0.1 for the tour's web feature: it answers the login with a
// page of its own and serves that page, so the tour never leaves the machine.
class TourBackend : public QObject {
    Q_OBJECT
public:
    explicit TourBackend(QObject* parent = nullptr);

    // Where the kit's backend client goes when the tour points it here.
    QUrl apiBaseURL() const;

private:
    void serve(QTcpSocket* socket);
    QByteArray answer(const QByteArray& method, const QByteArray& path) const;

    QTcpServer server_;
    // What each connection has sent so far.
    QHash<QTcpSocket*, QByteArray> requests_;
};
