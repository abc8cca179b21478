#pragma once

#include "Core/Namespace.h"

namespace QM::Core {

// A call from the kit into the host's code (a completion, a notification's observer, a login
// provider) made while the kit's own code is on the stack under it. The host's code may open an
// event loop of its own there (a message box, a dialog); nothing of the kit under it may go
// while that loop runs, so the kit asks, before it deletes a widget, whether such a loop runs.
// On the main thread only; a call on another thread is not marked.
class HostCall {
public:
    HostCall();
    ~HostCall();
    HostCall(const HostCall&) = delete;
    HostCall& operator=(const HostCall&) = delete;

    // Whether an event loop runs that the host's code opened inside a marked call.
    static bool loopRuns();

private:
    int level_ = -1; // the loop level the call was made at; -1 when not marked
};

} // namespace QM::Core
