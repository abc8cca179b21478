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

class QNetworkAccessManager;

namespace QM {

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
    // as TimeoutError) or a garbled answer is a transport error. When `lifetime`
    // ends first the request is abandoned (OperationCanceledError), so that a
    // closed flow does not wait on it; only requests that are safe to abandon pass one.
    static QCoro::Task<Answer> send(QNetworkAccessManager& manager, QNetworkRequest request, QByteArray method,
                                    QByteArray body, qint64 maxResponseBytes,
                                    std::shared_ptr<Lifetime> lifetime = nullptr);

    // Aborts `reply` as soon as its answer announces or passes `limit` bytes;
    // the flag says whether it did.
    static std::shared_ptr<bool> limitSize(QNetworkReply* reply, qint64 limit);
};

} // namespace QM
