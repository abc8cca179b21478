#pragma once

#include <mutex>

#include <QString>

#include "Platform/Namespace.h"

namespace QM::Platform::ReaderSDK {

// The SDK's own log, one file a day in the caches directory's "Logs" folder.
// It records device and sale events, never account tokens or card numbers.
class ReaderLogFile {
public:
    void write(const QString& line);
    static QString directory();

private:
    std::mutex mutex_;
};

} // namespace QM::Platform::ReaderSDK
