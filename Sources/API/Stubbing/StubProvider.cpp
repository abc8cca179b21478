#include "API/Stubbing/StubProvider.h"

#include "API/Namespace.h"
#include "API/Stubbing/Stubber.h"
#include "Core/Network/NetworkAccess.h"

namespace QM::API {

std::shared_ptr<Stub> StubProvider::claimingStub(ResourceID route) {
    const auto stubber = Stubber::current();
    if (!stubber || stubber->stubs().isEmpty()) return nullptr;
    return stubber->stub(route);
}

QNetworkReply* StubProvider::answer(ResourceID route, const QNetworkRequest& request, const QByteArray& method,
                                    const QByteArray& body) {
    auto stub = claimingStub(route);
    if (!stub) return nullptr;
    auto* reply = new StubReply(std::move(stub), request, method, body);
    // With the thread's shared manager, as a sent request's reply is: a canned answer still
    // waiting when the application ends is cancelled with the manager's requests, so the code
    // awaiting it runs to its end.
    reply->setParent(&NetworkAccess::forThisThread());
    return reply;
}

StubReply::StubReply(std::shared_ptr<Stub> stub, const QNetworkRequest& request, QByteArray method, QByteArray body)
    : stub_(std::move(stub)), answered_{request, std::move(method), std::move(body)} {
    setRequest(request);
    setUrl(request.url());
    setOperation(QNetworkAccessManager::CustomOperation);
    open(QIODevice::ReadOnly);

    const Stub::Payload payload = stub_->nextPayload();
    const auto delay = payload.payloadDelay() ? payload.payloadDelay() : stub_->delay();
    const int timeout = request.transferTimeout();
    // A real timer, so other work goes on while the answer waits; its owner is the reply. Without a
    // delay the answer comes on the next turn of the event loop, with no timer to set up. An answer
    // that would come after the request's time-out never does: the request times out, as one sent would.
    if (timeout > 0 && delay && *delay >= std::chrono::milliseconds(timeout)) {
        QTimer::singleShot(timeout, this, [this] {
            deliver(Stub::Payload::networkError({TimeoutError, QStringLiteral("The request timed out")}));
        });
    } else if (delay && delay->count() > 0) {
        QTimer::singleShot(*delay, this, [this, payload] { deliver(payload); });
    } else {
        QMetaObject::invokeMethod(
            this, [this, payload] { deliver(payload); }, Qt::QueuedConnection);
    }
}

void StubReply::deliver(const Stub::Payload& payload) {
    // A cancelled load still counts as answered, as its delivery was already scheduled.
    if (!aborted_) {
        if (const auto* response = std::get_if<Stub::Payload::Response>(&payload.value)) {
            setAttribute(QNetworkRequest::HttpStatusCodeAttribute, response->statusCode);
            setAttribute(QNetworkRequest::HttpReasonPhraseAttribute, QByteArray());
            setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/json"));
            content_ = response->body;
            setHeader(QNetworkRequest::ContentLengthHeader, content_.size());
            emit metaDataChanged();
            if (!content_.isEmpty()) {
                emit downloadProgress(content_.size(), content_.size());
                emit readyRead();
            }
        } else {
            const auto& failure = std::get<Stub::Payload::NetworkFailure>(payload.value);
            setError(failure.error.code, failure.error.message);
            emit errorOccurred(failure.error.code);
        }
        setFinished(true);
        emit finished();
    }
    stub_->record(std::move(answered_));
}

qint64 StubReply::bytesAvailable() const { return content_.size() - offset_ + QNetworkReply::bytesAvailable(); }

qint64 StubReply::readData(char* data, qint64 maxSize) {
    const qint64 count = qMin(maxSize, content_.size() - offset_);
    if (count <= 0) return isFinished() ? -1 : 0;
    memcpy(data, content_.constData() + offset_, size_t(count));
    offset_ += count;
    return count;
}

void StubReply::abort() {
    if (isFinished() || aborted_) return;
    aborted_ = true;
    setError(OperationCanceledError, QStringLiteral("Operation canceled"));
    emit errorOccurred(OperationCanceledError);
    setFinished(true);
    emit finished();
}

} // namespace QM::API
