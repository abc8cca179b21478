/*
 * Builds the live TriPOSClient, whose three calls each capture the same shared TriPOS and forward
 * to it, along with the defaults a client gets for calls it was never given. start runs through a
 * helper coroutine that takes the processor by value. performSale hands the processor to heldSale,
 * and deinitialize calls straight through. The default calls report their name and fail without
 * reaching any reader.
 */
#include "Processors/TriPOS/TriPOSClient.h"

#include "API/NotGiven.h"
#include "Core/Unimplemented.h"
#include "Processors/HeldSale.h"
#include "Processors/Namespace.h"
#include "Processors/TriPOS/TriPOS.h"

namespace QM::Processors {

namespace {

// The processor is held by the running call, so a flow closed mid-call cannot pull it away.
QCoro::Task<Result<Nothing, APIError>>
start(std::shared_ptr<TriPOS> triPOS, std::optional<WorldPayCredentials> credentials, ProcessorTerminal terminal) {
    // Awaiting here, rather than handing back the inner task, keeps this frame, and with it the
    // processor, alive until the start completes.
    co_return co_await triPOS->start(std::move(credentials), std::move(terminal));
}

} // namespace

TriPOSClient TriPOSClient::live(std::shared_ptr<TriPOS> triPOS) {
    TriPOSClient client;
    // Each lambda copies the shared pointer, so the processor lives as long as any copy of these
    // calls.
    client.start = [triPOS](std::optional<WorldPayCredentials> credentials, ProcessorTerminal terminal) {
        return QM::Processors::start(triPOS, std::move(credentials), std::move(terminal));
    };
    client.performSale = [triPOS](Decimal amount, QString ticketNumber, QString referenceNumber, QUuid uuid,
                                  LateApproval lateApproval) {
        return heldSale(triPOS, amount, std::move(ticketNumber), std::move(referenceNumber), uuid,
                        std::move(lateApproval));
    };
    client.deinitialize = [triPOS] { triPOS->deinitialize(); };
    return client;
}

TriPOSClient::Start TriPOSClient::unimplementedStart() {
    // The name given here is what the report shows for a start that was never supplied.
    return notGivenCall<Nothing, std::optional<WorldPayCredentials>, ProcessorTerminal>(QStringLiteral("TriPOS.start"));
}

TriPOSClient::PerformSale TriPOSClient::unimplementedPerformSale() {
    return notGivenCall<ProcessorSale, Decimal, QString, QString, QUuid, LateApproval>(
        QStringLiteral("TriPOS.performSale"));
}

std::function<void()> TriPOSClient::unimplementedDeinitialize() {
    // Deinitialize returns nothing, so this default can only report itself; there is no failure to
    // hand back.
    return [] { Unimplemented::report(QStringLiteral("TriPOS.deinitialize")); };
}

} // namespace QM::Processors
