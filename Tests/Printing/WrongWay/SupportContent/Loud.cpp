#include <iostream>

#include <unistd.h>

#include <QDebug>

// Reaches the console by a descriptor's number, a wide stream or a message type of Qt's: the
// check must reject each.
void shout(const QByteArray& reply) {
    ::write(2, reply.constData(), size_t(reply.size()));
    std::wcerr << reply.constData();
    QDebug(QtWarningMsg) << reply;
}
