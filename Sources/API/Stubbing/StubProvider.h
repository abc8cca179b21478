#pragma once

#include <memory>

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTimer>

#include "API/Routes/ResourceID.h"
#include "API/Stubbing/Stub.h"

namespace QM {

// The network access of a backend client. When the client installed stubs,
// requests whose route has a stub in the registry are answered from it by a
// StubReply; everything else goes to the network. Either way the pipeline sees
// an ordinary QNetworkReply.
class StubProvider : public QNetworkAccessManager {
    Q_OBJECT
public:
    // The request attribute that carries the route's raw value.
    static constexpr QNetworkRequest::Attribute routeAttribute = QNetworkRequest::Attribute(QNetworkRequest::User + 1);

    explicit StubProvider(QObject* parent = nullptr) : QNetworkAccessManager(parent) {}

    void setStubbingEnabled(bool enabled) { stubbingEnabled_ = enabled; }
    bool isStubbingEnabled() const { return stubbingEnabled_; }

    // The stub that would answer this request, if any.
    static std::shared_ptr<Stub> claimingStub(const QNetworkRequest& request);

protected:
    QNetworkReply* createRequest(Operation op, const QNetworkRequest& request, QIODevice* outgoingData) override;

private:
    bool stubbingEnabled_ = false;
};

// A canned answer delivered as a network reply, after the payload's or the
// stub's delay (at once, on the next turn of the event loop, without one).
class StubReply : public QNetworkReply {
    Q_OBJECT
public:
    StubReply(std::shared_ptr<Stub> stub, const QNetworkRequest& request, QByteArray method, QByteArray body,
              QObject* parent);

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

} // namespace QM
