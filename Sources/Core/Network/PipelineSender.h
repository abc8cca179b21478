#pragma once

#include "Core/Namespace.h"
#include "Platform/Network/RequestSender.h"

namespace QM::Core {

// The kit's request pipeline for the stand-ins below Core that send requests of their own.
struct PipelineSender {
    // Sends each request through HttpExchange on the thread's shared manager; an answer beyond
    // `maxResponseBytes` is an error.
    static RequestSender make(qint64 maxResponseBytes);
};

} // namespace QM::Core
