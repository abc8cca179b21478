/*
 * Builds FiservClient values. live binds every closure to one shared Fiserv, and each
 * unimplemented closure reports its own name when called. Each live closure holds its own copy of
 * the shared pointer, so the processor lives as long as the client or any call that is running.
 */
#include "Processors/Fiserv/FiservClient.h"

#include "API/NotGiven.h"
#include "Core/Unimplemented.h"
#include "Processors/HeldSale.h"
#include "Processors/Fiserv/Fiserv.h"
#include "Processors/Namespace.h"

namespace QM::Processors {

namespace {

// The processor is held by the running call, so a flow closed mid-call cannot pull it away.
QCoro::Task<Result<Nothing, APIError>> setup(std::shared_ptr<Fiserv> fiserv, FiServCredentials credentials,
                                             ProcessorTerminal terminal) {
    // Taking the pointer by value as a coroutine parameter keeps a copy in the frame until the
    // call ends, even if the client is destroyed first.
    co_return co_await fiserv->setup(std::move(credentials), std::move(terminal));
}

// Same ownership as setup; the processor's own outcome handling is all that applies.
QCoro::Task<> prepareTapToPay(std::shared_ptr<Fiserv> fiserv) { co_await fiserv->prepareTapToPay(); }

} // namespace

FiservClient FiservClient::live(std::shared_ptr<Fiserv> fiserv) {
    FiservClient client;
    client.setup = [fiserv](FiServCredentials credentials, ProcessorTerminal terminal) {
        return QM::Processors::setup(fiserv, std::move(credentials), std::move(terminal));
    };
    client.prepareTapToPay = [fiserv] { return QM::Processors::prepareTapToPay(fiserv); };
    client.performSale = [fiserv](Decimal amount, QString ticketNumber, QString referenceNumber, QUuid uuid) {
        // The sale goes through heldSale with the shared processor, not through
        // fiserv->performSale directly.
        return heldSale(fiserv, amount, std::move(ticketNumber), std::move(referenceNumber), uuid);
    };
    client.removeNotificationObservers = [fiserv] { fiserv->removeNotificationObservers(); };
    return client;
}

FiservClient::Setup FiservClient::unimplementedSetup() {
    // The call is identified by its name, "Fiserv.setup".
    return notGivenCall<Nothing, FiServCredentials, ProcessorTerminal>(QStringLiteral("Fiserv.setup"));
}

std::function<QCoro::Task<>()> FiservClient::unimplementedPrepareTapToPay() {
    // With no result to fail, the call only reports itself and returns.
    return []() -> QCoro::Task<> {
        Unimplemented::report(QStringLiteral("Fiserv.prepareTapToPay"));
        co_return;
    };
}

FiservClient::PerformSale FiservClient::unimplementedPerformSale() {
    return notGivenCall<ProcessorSale, Decimal, QString, QString, QUuid>(QStringLiteral("Fiserv.performSale"));
}

std::function<void()> FiservClient::unimplementedRemoveNotificationObservers() {
    // Reports itself only; no notification is touched.
    return [] { Unimplemented::report(QStringLiteral("Fiserv.removeNotificationObservers")); };
}

} // namespace QM::Processors
