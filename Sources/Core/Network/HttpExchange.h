#pragma once

#include <memory>
#include <optional>

#include <QByteArray>
#include <QList>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QString>

#include <qcoro/qcorotask.h>

#include "Core/Lifetime.h"
#include "Core/Namespace.h"

class QNetworkAccessManager;

namespace QM::Core {

// One request of a kit client and what came of it. Every client sends through
// here, so that a request goes out at most once and only to the host it was
// built for: a charge, a create or a refund is never replayed by the network
// layer after a dropped connection, and no key, token or card data follows a
// redirect to another host.
class HttpExchange {
public:
    struct Answer {
        // NoError when an HTTP answer arrived whole, whatever its status.
        QNetworkReply::NetworkError transportError = QNetworkReply::NoError;
        QString transportErrorText;
        // The answer passed the size limit and was dropped unread.
        bool tooLarge = false;
        int status = 0;
        QByteArray body;
        QList<QNetworkReply::RawHeaderPair> headers;

        bool arrived() const { return transportError == QNetworkReply::NoError && !tooLarge; }
        // Header names compare without regard to case, as HTTP says.
        std::optional<QByteArray> header(const QByteArray& name) const;
    };

    // Sends over HTTP/1.1 without following redirects; a 3xx comes back as an
    // answer like any other status. A dropped connection, a time-out (reported
    // as TimeoutError) or a garbled answer is a transport error. The request's
    // transfer time-out bounds the whole exchange from its start, however slowly
    // the answer comes, and no more than `maxResponseBytes` of an answer is ever
    // held, whatever its transfer encoding. When `lifetime`
    // ends first the request is abandoned (OperationCanceledError), so that a
    // closed flow does not wait on it; only requests that are safe to abandon pass one.
    // A request ended early (time-out, size, lifetime) closes its connection: Qt keeps
    // only six to a host. Requests beyond those six to a host wait in the kit (HostTurn), not
    // in Qt's queue, so one whose time-out or lifetime ends while it waits is never sent, nor
    // one whose turn comes with too little of its time left (a tenth, and at least 100 ms).
    // A time-out is never reported before the time is up.
    // The caller resumes on a turn of the event loop after Qt is done with the reply, so it
    // may end the manager as soon as it has the answer.
    static QCoro::Task<Answer> send(QNetworkAccessManager& manager, QNetworkRequest request, QByteArray method,
                                    QByteArray body, qint64 maxResponseBytes,
                                    std::shared_ptr<Lifetime> lifetime = nullptr);

    // A plain GET under the same bounds, for content that the manager's cache may answer.
    // Having no body, it is the one request Qt may send a second time after a dropped
    // connection, which repeats nothing but the read; and a read is always safe to abandon.
    static QCoro::Task<Answer> get(QNetworkAccessManager& manager, QNetworkRequest request, qint64 maxResponseBytes,
                                   std::shared_ptr<Lifetime> lifetime = nullptr);

    // An answer made without the network (a canned one) under the same size bound as a sent
    // request; such a reply keeps its request's time-out itself. Takes `reply` over.
    static QCoro::Task<Answer> receive(QNetworkReply* reply, qint64 maxResponseBytes,
                                       std::shared_ptr<Lifetime> lifetime = nullptr);
};

} // namespace QM::Core
