#include "Core/Network/OneShotBody.h"

#include <cstring>

#include "Core/Namespace.h"

namespace QM::Core {

OneShotBody::OneShotBody(QByteArray data, QObject* parent) : QIODevice(parent), data_(std::move(data)) {
    open(QIODevice::ReadOnly | QIODevice::Unbuffered);
}

bool OneShotBody::seek(qint64 position) {
    // Only where it stands: going back would let the body be sent a second time.
    return position == read_ && QIODevice::seek(position);
}

qint64 OneShotBody::readData(char* out, qint64 maxSize) {
    const qint64 count = qMin(maxSize, data_.size() - read_);
    if (count <= 0) return -1;
    std::memcpy(out, data_.constData() + read_, size_t(count));
    read_ += count;
    return count;
}

} // namespace QM::Core
