#pragma once

#include <QByteArray>
#include <QHttpServer>
#include <QList>
#include <QString>
#include <QTemporaryDir>

// What the canned backend answers leave out, played on 127.0.0.1 so that every road of the
// sample's canned modes works offline: the challenge page, the card-reference endpoint, the
// device-data collector, the backend's direct payment (no canned set answers it) and the support
// content. The kit is pointed at them through its environment variables, as a host testing
// against its own servers would; a variable the environment already sets is left as it is.
class CannedServices {
public:
    // Listens; false when no port could be had.
    bool start();
    // Points the flows started next at these services, or gives the host's own values back.
    void use(bool canned);

private:
    struct Variable {
        QByteArray name;
        QByteArray value;
    };
    QList<Variable> variables() const;

    QHttpServer server_;
    QString base_;
    QTemporaryDir scratch_;
    QList<QByteArray> given_;
};
