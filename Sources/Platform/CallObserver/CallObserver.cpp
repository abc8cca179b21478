/*
 * Keeps the live calls by uuid: an update replaces or appends an open call, removes an ended one,
 * and always emits callChanged.
 */
#include "Platform/CallObserver/CallObserver.h"

#include "Platform/Namespace.h"

namespace QM::Platform {

void CallObserver::update(const Call& call) {
    const auto it = std::find_if(calls_.begin(), calls_.end(), [&](const Call& c) { return c.uuid == call.uuid; });
    if (call.hasEnded) {
        if (it != calls_.end()) calls_.erase(it);
    } else if (it != calls_.end()) {
        *it = call;
    } else {
        calls_.append(call);
    }
    emit callChanged(call);
}

} // namespace QM::Platform
