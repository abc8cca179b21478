#pragma once

#include <QByteArray>
#include <QIODevice>

#include "Core/Namespace.h"

namespace QM::Core {

// A request body that can be read once and never rewound. Qt's HTTP layer
// replays a request whose connection drops before the answer, but only after
// rewinding its body; a body that refuses makes the drop the request's error.
class OneShotBody : public QIODevice {
public:
    explicit OneShotBody(QByteArray data, QObject* parent = nullptr);

    bool isSequential() const override { return false; }
    qint64 size() const override { return data_.size(); }
    bool reset() override { return false; }
    bool seek(qint64 position) override;

protected:
    qint64 readData(char* out, qint64 maxSize) override;
    qint64 writeData(const char*, qint64) override { return -1; }

private:
    QByteArray data_;
    qint64 read_ = 0;
};

} // namespace QM::Core
