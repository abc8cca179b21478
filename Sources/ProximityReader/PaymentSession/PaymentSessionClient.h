#pragma once

#include <functional>
#include <memory>

#include "ProximityReader/Namespace.h"
#include "ProximityReader/PaymentSession/AsyncStream.h"
#include "ProximityReader/PaymentSession/PreparationEvent.h"

namespace QM::ProximityReader {

class PaymentSession;

// The phone's card-reading session as the flow's effects reach it. The live value prepares the
// flow's reader; a test gives its own stream. Never given, the call reports itself by name and
// its stream ends at once, reaching no reader.
struct PaymentSessionClient {
    // Every call starts a new preparation.
    std::function<AsyncStream<PreparationEvent>()> preparationEvents = unimplementedPreparationEvents();

    static PaymentSessionClient live(std::shared_ptr<PaymentSession> session);

private:
    static std::function<AsyncStream<PreparationEvent>()> unimplementedPreparationEvents();
};

} // namespace QM::ProximityReader
