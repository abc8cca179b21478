#pragma once

#include <memory>

#include <QNetworkReply>
#include <QTimer>

#include "API/Namespace.h"
#include "API/Routes/ResourceID.h"
#include "API/Stubbing/Stub.h"

namespace QM::API {

// The canned answers of a backend client that installed stubs: a request whose route has a
// stub in the registry is answered by a StubReply without reaching the network; everything
// else goes out. Either way the pipeline sees an ordinary QNetworkReply.
struct StubProvider {
    // The stub that would answer a request of this route, if any.
    static std::shared_ptr<Stub> claimingStub(ResourceID route);
    // The canned answer to a request of `route`, or null when no stub claims it.
    static QNetworkReply* answer(ResourceID route, const QNetworkRequest& request, const QByteArray& method,
                                 const QByteArray& body);
};

// A canned answer delivered as a network reply, after the payload's or the
// stub's delay (at once, on the next turn of the event loop, without one). It keeps
// its request's time-out itself: a delay that reaches it ends as TimeoutError.
class StubReply : public QNetworkReply {
    Q_OBJECT
public:
    StubReply(std::shared_ptr<Stub> stub, const QNetworkRequest& request, QByteArray method, QByteArray body);

    qint64 bytesAvailable() const override;
    bool isSequential() const override { return true; }
    void abort() override;

protected:
    qint64 readData(char* data, qint64 maxSize) override;

private:
    void deliver(const Stub::Payload& payload);

    std::shared_ptr<Stub> stub_;
    Stub::AnsweredRequest answered_;
    QByteArray content_;
    qint64 offset_ = 0;
    bool aborted_ = false;
};

} // namespace QM::API
