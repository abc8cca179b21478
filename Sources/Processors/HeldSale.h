#pragma once

#include <memory>

#include <QString>
#include <QUuid>

#include <qcoro/qcorotask.h>

#include "API/APIError.h"
#include "API/Processor/ProcessorSale.h"
#include "Core/Decimal.h"
#include "Processors/Namespace.h"
#include <Quillmark/Result.h>

namespace QM::Processors {

// A processor's sale, with the processor held by the running call, so a flow closed mid-sale
// cannot pull it away.
template <typename Processor, typename... More>
QCoro::Task<Result<ProcessorSale, APIError>> heldSale(std::shared_ptr<Processor> processor, Decimal amount,
                                                      QString ticketNumber, QString referenceNumber, QUuid uuid,
                                                      More... more) {
    co_return co_await processor->performSale(amount, std::move(ticketNumber), std::move(referenceNumber), uuid,
                                              std::move(more)...);
}

} // namespace QM::Processors
