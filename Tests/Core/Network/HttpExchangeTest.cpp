#include <QtTest>

#include <QNetworkAccessManager>
#include <QNetworkReply>

#include <qcoro/qcorotask.h>

#include "Core/Network/HttpExchange.h"

using namespace QM;
using namespace QM::Core;

namespace {

// A body that keeps coming in pieces with no length and no progress report, as Qt gives an
// endless chunked answer; it counts what was taken from it and ends after `total` bytes.
class EndlessReply : public QNetworkReply {
public:
    static constexpr qint64 piece = 16 * 1024;

    EndlessReply(const QNetworkRequest& request, qint64 total, QObject* parent) : QNetworkReply(parent), total_(total) {
        setRequest(request);
        setUrl(request.url());
        open(QIODevice::ReadOnly);
        setAttribute(QNetworkRequest::HttpStatusCodeAttribute, 200);
        QMetaObject::invokeMethod(
            this,
            [this] {
                emit metaDataChanged();
                arrive();
            },
            Qt::QueuedConnection);
    }

    qint64 taken = 0;
    void abort() override {
        if (isFinished()) return;
        setError(OperationCanceledError, QStringLiteral("aborted"));
        finish();
    }
    qint64 bytesAvailable() const override { return pending_ + QNetworkReply::bytesAvailable(); }

protected:
    qint64 readData(char* data, qint64 maxSize) override {
        const qint64 count = qMin(maxSize, pending_);
        std::memset(data, 'x', size_t(count));
        pending_ -= count;
        taken += count;
        return count;
    }

private:
    void arrive() {
        if (isFinished()) return;
        if (sent_ >= total_) return finish();
        pending_ += piece;
        sent_ += piece;
        emit readyRead();
        QMetaObject::invokeMethod(
            this, [this] { arrive(); }, Qt::QueuedConnection);
    }
    void finish() {
        setFinished(true);
        emit finished();
    }

    qint64 total_;
    qint64 sent_ = 0;
    qint64 pending_ = 0;
};

class EndlessManager : public QNetworkAccessManager {
public:
    QPointer<EndlessReply> last;

protected:
    QNetworkReply* createRequest(Operation, const QNetworkRequest& request, QIODevice*) override {
        last = new EndlessReply(request, 64 * 1024 * 1024, this);
        return last;
    }
};

} // namespace

class HttpExchangeTest : public QObject {
    Q_OBJECT
private slots:
    // The size limit holds whether or not Qt reports progress: no more than the limit and
    // one piece is ever taken from the reply.
    void aBodyWithoutProgressIsCutAtTheLimit() {
        EndlessManager manager;
        constexpr qint64 limit = 1024 * 1024;
        const auto answer = QCoro::waitFor(HttpExchange::send(
            manager, QNetworkRequest(QUrl(QStringLiteral("http://127.0.0.1:9/status"))), "GET", {}, limit));
        QVERIFY(answer.tooLarge);
        QVERIFY(answer.body.isEmpty());
        QVERIFY(manager.last);
        QVERIFY2(manager.last->taken <= limit + EndlessReply::piece, qPrintable(QString::number(manager.last->taken)));
    }
};

QTEST_GUILESS_MAIN(HttpExchangeTest)
#include "HttpExchangeTest.moc"
