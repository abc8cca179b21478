#pragma once

#include "Core/Namespace.h"

class QThreadPool;

namespace QM::Core {

// The threads the kit's own work runs on off the application's thread (a support package's
// decoding, a log read, a card picture's reading), apart from the host's pool. The process's end
// waits for this work alone, before Qt's static objects go, which that work uses (a decoder's
// pattern, the heap of a string); a host's own endless work on its pool holds nothing up.
class WorkPool {
public:
    // Made on the application's thread; used from there.
    static QThreadPool& shared();
};

} // namespace QM::Core
