#pragma once

#include <functional>
#include <memory>

#include <QString>
#include <QUuid>

#include <qcoro/qcorotask.h>

#include "API/APIError.h"
#include "API/Models/FiServCredentials.h"
#include "API/Models/Status.h"
#include "API/Processor/ProcessorSale.h"
#include "Core/Decimal.h"
#include "Processors/Namespace.h"
#include <Quillmark/Result.h>

namespace QM::Processors {

class Fiserv;

// The Tap to Pay processor as the flow's effects reach it. The live value drives the
// processor's service and the phone's reader; a test scripts the answers. A call never given
// reports itself by name and fails, reaching no reader and no service.
struct FiservClient {
    using Setup = std::function<QCoro::Task<Result<Nothing, APIError>>(FiServCredentials, ProcessorTerminal)>;
    using PerformSale = std::function<QCoro::Task<Result<ProcessorSale, APIError>>(
        Decimal amount, QString ticketNumber, QString referenceNumber, QUuid uuid)>;

    Setup setup = unimplementedSetup();
    // Failures are only logged and reported, so there is no result.
    std::function<QCoro::Task<>()> prepareTapToPay = unimplementedPrepareTapToPay();
    PerformSale performSale = unimplementedPerformSale();
    // The flow closed: stop observing the application's notifications.
    std::function<void()> removeNotificationObservers = unimplementedRemoveNotificationObservers();

    static FiservClient live(std::shared_ptr<Fiserv> fiserv);

private:
    static Setup unimplementedSetup();
    static std::function<QCoro::Task<>()> unimplementedPrepareTapToPay();
    static PerformSale unimplementedPerformSale();
    static std::function<void()> unimplementedRemoveNotificationObservers();
};

} // namespace QM::Processors
