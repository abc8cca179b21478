#pragma once

#include <functional>
#include <memory>
#include <optional>

#include <QString>
#include <QUuid>

#include <qcoro/qcorotask.h>

#include "API/APIError.h"
#include "API/Models/Status.h"
#include "API/Models/WorldPayCredentials.h"
#include "API/Processor/ProcessorSale.h"
#include "Core/Decimal.h"
#include "Processors/Namespace.h"
#include <Quillmark/Result.h>

namespace QM::Processors {

class TriPOS;

// The external card reader's processor as the flow's effects reach it. The live value drives
// the outside reader SDK; a test scripts the answers. A call never given reports itself by name
// and fails, reaching no reader.
struct TriPOSClient {
    using Start =
        std::function<QCoro::Task<Result<Nothing, APIError>>(std::optional<WorldPayCredentials>, ProcessorTerminal)>;
    // Takes the reader's approval that comes after the sale's time-out.
    using LateApproval = std::function<void(ProcessorSale)>;
    using PerformSale = std::function<QCoro::Task<Result<ProcessorSale, APIError>>(
        Decimal amount, QString ticketNumber, QString referenceNumber, QUuid uuid, LateApproval lateApproval)>;

    Start start = unimplementedStart();
    PerformSale performSale = unimplementedPerformSale();
    // The flow closed: the reader is let go.
    std::function<void()> deinitialize = unimplementedDeinitialize();

    static TriPOSClient live(std::shared_ptr<TriPOS> triPOS);

private:
    static Start unimplementedStart();
    static PerformSale unimplementedPerformSale();
    static std::function<void()> unimplementedDeinitialize();
};

} // namespace QM::Processors
