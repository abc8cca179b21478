#include "Core/Network/HttpExchange.h"

#include <QNetworkAccessManager>

#include <qcoro/qcoronetworkreply.h>

#include "Core/Json.h"
#include "Core/Network/OneShotBody.h"

namespace QM {

namespace {

// Qt's codes below 200 belong to the connection itself (closed, refused, timed
// out, TLS, proxy) and ProtocolFailure to a garbled answer; the other codes come
// with an HTTP status that did arrive. (On a 307 or 308 Qt rewinds the body in case
// the redirect is followed; the one-shot body refuses, which is no failure.)
bool isTransportFailure(QNetworkReply::NetworkError error) {
    const int code = int(error);
    return (code >= 1 && code < 200) || error == QNetworkReply::ProtocolFailure;
}

// The whole answer in one buffer of its own size, with room after it for the JSON parser
// to read it in place (readAll would grow a 16 KB buffer in steps instead).
QByteArray readBody(QNetworkReply& reply) {
    const qint64 available = reply.bytesAvailable();
    QByteArray body;
    if (available > 0) {
        body.reserve(available + Json::parserPadding);
        body.resize(available);
        body.resize(qMax<qint64>(reply.read(body.data(), available), 0));
    }
    if (!reply.atEnd()) body += reply.readAll();
    return body;
}

HttpExchange::Answer abandoned() {
    HttpExchange::Answer answer;
    answer.transportError = QNetworkReply::OperationCanceledError;
    answer.transportErrorText = QStringLiteral("Abandoned: its flow closed");
    return answer;
}

} // namespace

std::optional<QByteArray> HttpExchange::Answer::header(const QByteArray& name) const {
    for (const auto& [key, value] : headers)
        if (key.compare(name, Qt::CaseInsensitive) == 0) return value;
    return std::nullopt;
}

std::shared_ptr<bool> HttpExchange::limitSize(QNetworkReply* reply, qint64 limit) {
    auto tooLarge = std::make_shared<bool>(false);
    QObject::connect(reply, &QNetworkReply::downloadProgress, reply, [reply, limit, tooLarge](qint64 received, qint64 total) {
        if (*tooLarge || (received <= limit && total <= limit)) return;
        *tooLarge = true;
        reply->abort();
    });
    return tooLarge;
}

QCoro::Task<HttpExchange::Answer> HttpExchange::send(QNetworkAccessManager& manager, QNetworkRequest request,
                                                     QByteArray method, QByteArray body, qint64 maxResponseBytes,
                                                     std::shared_ptr<Lifetime> lifetime) {
    if (lifetime && lifetime->hasEnded()) co_return abandoned();
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    // Over HTTP/2 Qt does not ask the body whether it may be sent again, so the
    // one-shot body would no longer stop a replay; these few small requests gain
    // nothing from multiplexing.
    request.setAttribute(QNetworkRequest::Http2AllowedAttribute, false);

    // Even an empty body goes as a device: without one Qt replays the request freely.
    auto* upload = new OneShotBody(std::move(body));
    std::unique_ptr<QNetworkReply, void (*)(QNetworkReply*)> reply(
        manager.sendCustomRequest(request, method, upload), [](QNetworkReply* r) {
            // The caller may end the manager's owner from inside the finished signal.
            r->disconnect();
            r->deleteLater();
        });
    upload->setParent(reply.get());
    const auto tooLarge = limitSize(reply.get(), maxResponseBytes);
    Subscription ended;
    // Aborted on the next turn: the reply's finished signal may end whoever owns its manager,
    // which must not happen inside abort() itself.
    if (lifetime)
        ended = lifetime->onEnd([r = reply.get()] { QMetaObject::invokeMethod(r, &QNetworkReply::abort, Qt::QueuedConnection); });
    if (!reply->isFinished()) co_await qCoro(reply.get()).waitForFinished();
    ended.cancel();
    if (lifetime && lifetime->hasEnded()) co_return abandoned();

    Answer answer;
    if (*tooLarge) {
        answer.tooLarge = true;
        co_return answer;
    }
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    const QNetworkReply::NetworkError error = reply->error();
    if (!status.isValid() || isTransportFailure(error)) {
        switch (error) {
        case QNetworkReply::ContentReSendError:
            // The connection dropped and the body refused to be sent again.
            answer.transportError = QNetworkReply::RemoteHostClosedError;
            answer.transportErrorText = QStringLiteral("Connection closed");
            break;
        case QNetworkReply::OperationCanceledError:
            // Past an abandoned one (above), only the transfer time-out cancels a request.
            answer.transportError = QNetworkReply::TimeoutError;
            answer.transportErrorText = QStringLiteral("The request timed out");
            break;
        case QNetworkReply::NoError:
            answer.transportError = QNetworkReply::UnknownNetworkError;
            answer.transportErrorText = QStringLiteral("No HTTP answer");
            break;
        default:
            answer.transportError = error;
            answer.transportErrorText = reply->errorString();
        }
        co_return answer;
    }
    answer.status = status.toInt();
    answer.headers = reply->rawHeaderPairs();
    answer.body = readBody(*reply);
    co_return answer;
}

} // namespace QM
