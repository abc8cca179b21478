/*
 * Builds the client's two forms. live forwards each call to a shared PaymentSession; the default
 * reports the missing implementation and returns a stream that has already finished.
 */
#include "ProximityReader/PaymentSession/PaymentSessionClient.h"

#include "Core/Unimplemented.h"
#include "ProximityReader/Namespace.h"
#include "ProximityReader/PaymentSession/PaymentSession.h"

namespace QM::ProximityReader {

PaymentSessionClient PaymentSessionClient::live(std::shared_ptr<PaymentSession> session) {
    PaymentSessionClient client;
    // The lambda owns a copy of the shared pointer, which keeps the session alive as long as the
    // client.
    client.preparationEvents = [session] { return session->preparationEvents(); };
    return client;
}

std::function<AsyncStream<PreparationEvent>()> PaymentSessionClient::unimplementedPreparationEvents() {
    return [] {
        Unimplemented::report(QStringLiteral("PaymentSession.preparationEvents"));
        AsyncStream<PreparationEvent> ended;
        // Finished before it is returned, so a consumer's iteration ends at once with no events.
        ended.continuation().finish();
        return ended;
    };
}

} // namespace QM::ProximityReader
