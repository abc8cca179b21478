#include "Core/Network/HttpExchange.h"

#include <coroutine>
#include <limits>

#include <QCoreApplication>
#include <QNetworkAccessManager>
#include <QPointer>

#include "Core/Json.h"
#include "Core/Namespace.h"
#include "Core/Network/DeadlineAlarm.h"
#include "Core/Network/HostTurn.h"
#include "Core/Network/OneShotBody.h"

namespace QM::Core {

namespace {

// Qt's codes below 200 belong to the connection itself (closed, refused, timed
// out, TLS, proxy) and ProtocolFailure to a garbled answer; the other codes come
// with an HTTP status that did arrive. (On a 307 or 308 Qt rewinds the body in case
// the redirect is followed; the one-shot body refuses, which is no failure.)
bool isTransportFailure(QNetworkReply::NetworkError error) {
    const int code = int(error);
    return (code >= 1 && code < 200) || error == QNetworkReply::ProtocolFailure;
}

// What Qt may hold for a reply beyond what the kit has read: the "one read buffer" over
// a request's size limit. Qt stops reading the socket while it is full.
constexpr qint64 readBufferBytes = 64 * 1024;

// The answer as it arrives. The body is taken from Qt as each piece comes, so its size is
// known whatever the transfer encoding; Qt does not report progress on every piece of a
// chunked body, and an endless one would otherwise grow unseen.
struct Reception {
    qint64 limit = 0;
    QByteArray body;
    bool tooLarge = false;
    bool timedOut = false;
};

// Qt may end a sized answer cut short as if it were whole (its connection closed with nothing
// left to read): shorter than its own length, it is a dropped connection, never an answer. Qt
// drops the length of an answer it unpacks, which is then not known; a HEAD's length, or a 204's
// or 304's, is of a body that does not come.
bool cutShort(const QNetworkReply& reply, int status, qint64 received) {
    const QVariant length = reply.header(QNetworkRequest::ContentLengthHeader);
    if (!length.isValid() || status < 200 || status == 204 || status == 304) return false;
    const bool head = reply.operation() == QNetworkAccessManager::HeadOperation ||
                      (reply.operation() == QNetworkAccessManager::CustomOperation &&
                       reply.request().attribute(QNetworkRequest::CustomVerbAttribute).toByteArray() == "HEAD");
    return !head && received < length.toLongLong();
}

// Aborted on the next turn: never inside one of the reply's own signals.
void abortSoon(QNetworkReply* reply) { QMetaObject::invokeMethod(reply, &QNetworkReply::abort, Qt::QueuedConnection); }

void take(QNetworkReply& reply, Reception& reception) {
    if (reception.tooLarge || reception.timedOut) return;
    for (qint64 available = reply.bytesAvailable(); available > 0; available = reply.bytesAvailable()) {
        const qint64 size = reception.body.size();
        if (size + available > reception.limit) {
            reception.tooLarge = true;
            abortSoon(&reply);
            return;
        }
        // Room after the text for the JSON parser to read it in place; growing never takes
        // more room than the limit allows.
        if (reception.body.capacity() < size + available + Json::parserPadding)
            reception.body.reserve(qMin(qMax(size * 2, size + available), reception.limit) + Json::parserPadding);
        reception.body.resize(size + available);
        reception.body.resize(size + qMax<qint64>(reply.read(reception.body.data() + size, available), 0));
    }
}

void announced(QNetworkReply& reply, Reception& reception) {
    const QVariant length = reply.header(QNetworkRequest::ContentLengthHeader);
    if (!length.isValid()) return;
    const qint64 total = length.toLongLong();
    if (total > reception.limit) {
        reception.tooLarge = true;
        abortSoon(&reply);
    } else if (total > 0 && reception.body.isEmpty()) {
        reception.body.reserve(total + Json::parserPadding);
    }
}

// Watches `reply` from its start: its body against the size limit as it arrives, and the
// whole exchange against `deadline`, the one its wait for a turn began (Qt's own transfer
// time-out only counts silence, which a server sending a byte now and then never lets pass).
std::shared_ptr<Reception> watch(QNetworkReply* reply, qint64 limit, QDeadlineTimer deadline) {
    auto reception = std::make_shared<Reception>();
    reception->limit = limit;
    reply->setReadBufferSize(readBufferBytes);
    QObject::connect(reply, &QNetworkReply::metaDataChanged, reply,
                     [reply, reception] { announced(*reply, *reception); });
    QObject::connect(reply, &QNetworkReply::readyRead, reply, [reply, reception] { take(*reply, *reception); });
    if (!deadline.isForever()) {
        auto* alarm = new DeadlineAlarm(reply);
        alarm->start(deadline, [reply, reception] {
            if (reception->tooLarge) return;
            reception->timedOut = true;
            abortSoon(reply);
        });
    }
    return reception;
}

HttpExchange::Answer timedOut() {
    HttpExchange::Answer answer;
    answer.transportError = QNetworkReply::TimeoutError;
    answer.transportErrorText = QStringLiteral("The request timed out");
    return answer;
}

HttpExchange::Answer abandoned() {
    HttpExchange::Answer answer;
    answer.transportError = QNetworkReply::OperationCanceledError;
    answer.transportErrorText = QStringLiteral("Abandoned: its flow closed");
    return answer;
}

HttpExchange::Answer managerEnded() {
    HttpExchange::Answer answer;
    answer.transportError = QNetworkReply::OperationCanceledError;
    answer.transportErrorText = QStringLiteral("Abandoned: its manager ended");
    return answer;
}

} // namespace

std::optional<QByteArray> HttpExchange::Answer::header(const QByteArray& name) const {
    for (const auto& [key, value] : headers)
        if (key.compare(name, Qt::CaseInsensitive) == 0) return value;
    return std::nullopt;
}

namespace {

using ReplyHandle = std::unique_ptr<QNetworkReply, void (*)(QNetworkReply*)>;

// Only deleted later: the reply must still tell Qt's HTTP thread to close its connection when
// it is aborted, so none of its connections is cut here.
ReplyHandle own(QNetworkReply* reply) {
    return ReplyHandle(reply, [](QNetworkReply* r) { r->deleteLater(); });
}

// Resumes the exchange once the reply has finished, on a later turn of the event loop: Qt emits
// `finished` from inside its own calls (abort() among them) and goes on using the reply and its
// manager after the signal returns, so the caller, which may end the manager as soon as it has
// the answer, must not run inside it. The turn is posted to an object of the exchange's own, so
// that it goes with the exchange.
class Finished {
public:
    Finished(QNetworkReply& reply, QObject& turn) : reply_(reply), turn_(turn) {}
    bool await_ready() const { return reply_.isFinished(); }
    void await_suspend(std::coroutine_handle<> exchange) {
        auto once = std::make_shared<std::pair<QMetaObject::Connection, QMetaObject::Connection>>();
        const auto resume = [this, once, exchange] {
            QObject::disconnect(once->first);
            QObject::disconnect(once->second);
            QMetaObject::invokeMethod(
                &turn_, [exchange] { exchange.resume(); }, Qt::QueuedConnection);
        };
        once->first = QObject::connect(&reply_, &QNetworkReply::finished, &turn_, resume);
        // A reply deleted with its manager never finishes: the exchange ends with it.
        once->second = QObject::connect(&reply_, &QObject::destroyed, &turn_, resume);
    }
    void await_resume() const {}

private:
    QNetworkReply& reply_;
    QObject& turn_;
};

void forbidRedirects(QNetworkRequest& request) {
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    // Over HTTP/2 Qt does not ask the body whether it may be sent again, so the
    // one-shot body would no longer stop a replay; these few small requests gain
    // nothing from multiplexing.
    request.setAttribute(QNetworkRequest::Http2AllowedAttribute, false);
}

// The request's time-out, or else its manager's, bounds the whole exchange from its start,
// its wait for a turn included. The exchange keeps that time itself: Qt's own transfer time-out
// rings on a coarse timer, up to 5 % early, so it is put out of reach.
QDeadlineTimer takeDeadline(const QNetworkAccessManager& manager, QNetworkRequest& request) {
    const int ms = request.transferTimeout() > 0 ? request.transferTimeout() : manager.transferTimeout();
    if (ms <= 0) return QDeadlineTimer(QDeadlineTimer::Forever);
    request.setTransferTimeout(std::numeric_limits<int>::max());
    return QDeadlineTimer(ms, Qt::PreciseTimer);
}

QCoro::Task<HttpExchange::Answer> answerOf(ReplyHandle sent, std::shared_ptr<Reception> reception,
                                           std::shared_ptr<Lifetime> lifetime) {
    using Answer = HttpExchange::Answer;
    // A local, unlike the parameter, goes before the awaiting caller resumes: the caller may
    // end the reply's manager as soon as it has the answer.
    ReplyHandle reply = std::move(sent);
    const QPointer<QNetworkReply> alive = reply.get();
    Subscription ended;
    if (lifetime)
        ended = lifetime->onEnd([alive] {
            if (alive) abortSoon(alive);
        });
    QObject turn;
    Finished finished(*reply, turn);
    co_await finished;
    ended.cancel();
    if (!alive) {
        // Its manager went mid-exchange, taking the reply with it.
        reply.release();
        co_return managerEnded();
    }
    if (lifetime && lifetime->hasEnded()) co_return abandoned();
    take(*reply, *reception);

    Answer answer;
    if (reception->tooLarge) {
        answer.tooLarge = true;
        co_return answer;
    }
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    const QNetworkReply::NetworkError error = reply->error();
    if (reception->timedOut || !status.isValid() || isTransportFailure(error)) {
        switch (reception->timedOut ? QNetworkReply::OperationCanceledError : error) {
        case QNetworkReply::ContentReSendError:
            // The connection dropped and the body refused to be sent again.
            answer.transportError = QNetworkReply::RemoteHostClosedError;
            answer.transportErrorText = QStringLiteral("Connection closed");
            break;
        case QNetworkReply::OperationCanceledError:
            // Past an abandoned one (above), only a time-out cancels a request.
            answer = timedOut();
            break;
        case QNetworkReply::NoError:
            answer.transportError = QNetworkReply::UnknownNetworkError;
            answer.transportErrorText = QStringLiteral("No HTTP answer");
            break;
        default: answer.transportError = error; answer.transportErrorText = reply->errorString();
        }
        co_return answer;
    }
    if (cutShort(*reply, status.toInt(), reception->body.size())) {
        answer.transportError = QNetworkReply::RemoteHostClosedError;
        answer.transportErrorText = QStringLiteral("Connection closed");
        co_return answer;
    }
    answer.status = status.toInt();
    answer.headers = reply->rawHeaderPairs();
    answer.body = std::move(reception->body);
    co_return answer;
}

} // namespace

QCoro::Task<HttpExchange::Answer> HttpExchange::send(QNetworkAccessManager& manager, QNetworkRequest request,
                                                     QByteArray method, QByteArray body, qint64 maxResponseBytes,
                                                     std::shared_ptr<Lifetime> lifetime) {
    if (lifetime && lifetime->hasEnded()) co_return abandoned();
    forbidRedirects(request);
    // Held until this exchange is over, which is before its caller resumes.
    const QDeadlineTimer deadline = takeDeadline(manager, request);
    HostTurn turn(manager, request.url(), deadline, lifetime);
    const HostTurn::Outcome waited = co_await turn.taken();
    // The lifetime may end after the turn came, before this resumed: nothing calls back then.
    if (waited == HostTurn::Outcome::abandoned || (lifetime && lifetime->hasEnded())) co_return abandoned();
    if (waited == HostTurn::Outcome::timedOut) co_return timedOut();
    // Even an empty body goes as a device: without one Qt replays the request freely.
    auto* upload = new OneShotBody(std::move(body));
    ReplyHandle reply = own(manager.sendCustomRequest(request, method, upload));
    upload->setParent(reply.get());
    auto reception = watch(reply.get(), maxResponseBytes, turn.deadline());
    // Qt's HTTP thread takes the read bound only once it holds the request, and Qt hands it a
    // request with a body only on its next turn: started now, the bound goes right behind it.
    // Unbounded, that thread reads on as fast as the server sends, and the reply reports
    // nothing while the pieces queue up faster than they are taken.
    QCoreApplication::sendPostedEvents(reply.get(), QEvent::MetaCall);
    reply->setReadBufferSize(readBufferBytes);
    // Named, not a temporary inside the co_await: GCC 12 destroys such temporaries twice.
    auto receiving = answerOf(std::move(reply), std::move(reception), std::move(lifetime));
    co_return co_await std::move(receiving);
}

QCoro::Task<HttpExchange::Answer> HttpExchange::get(QNetworkAccessManager& manager, QNetworkRequest request,
                                                    qint64 maxResponseBytes, std::shared_ptr<Lifetime> lifetime) {
    if (lifetime && lifetime->hasEnded()) co_return abandoned();
    forbidRedirects(request);
    const QDeadlineTimer deadline = takeDeadline(manager, request);
    HostTurn turn(manager, request.url(), deadline, lifetime);
    const HostTurn::Outcome waited = co_await turn.taken();
    if (waited == HostTurn::Outcome::abandoned || (lifetime && lifetime->hasEnded())) co_return abandoned();
    if (waited == HostTurn::Outcome::timedOut) co_return timedOut();
    ReplyHandle reply = own(manager.get(request));
    auto reception = watch(reply.get(), maxResponseBytes, turn.deadline());
    auto receiving = answerOf(std::move(reply), std::move(reception), std::move(lifetime));
    co_return co_await std::move(receiving);
}

QCoro::Task<HttpExchange::Answer> HttpExchange::receive(QNetworkReply* made, qint64 maxResponseBytes,
                                                        std::shared_ptr<Lifetime> lifetime) {
    ReplyHandle reply = own(made);
    if (lifetime && lifetime->hasEnded()) co_return abandoned();
    auto reception = watch(reply.get(), maxResponseBytes, QDeadlineTimer(QDeadlineTimer::Forever));
    auto receiving = answerOf(std::move(reply), std::move(reception), std::move(lifetime));
    co_return co_await std::move(receiving);
}

} // namespace QM::Core
