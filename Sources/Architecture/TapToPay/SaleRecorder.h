#pragma once

#include <memory>
#include <optional>

#include <QList>
#include <QSet>
#include <QUuid>

#include <qcoro/qcorotask.h>

#include <Quillmark/Result.h>

#include "API/APIError.h"
#include "API/BackendClient.h"
#include "API/Models/Transaction.h"
#include "API/Processor/ProcessorSale.h"
#include "Architecture/Namespace.h"
#include "Core/Lifetime.h"

namespace QM::Architecture::TapToPay {

// Records the flow's approved card sales on the backend. Once the processor approved a sale the
// card is charged, so its record must not hang on the flow: a sync holds only the client and the
// sale and runs to its end whatever became of the flow. Once the flow is over, each sale it still
// kept gets one last sync, and every sale left unrecorded then leaves an error line that names it
// by the backend's uuid and the processor's id, never by its card data.
class SaleRecorder {
public:
    using Synced = Result<Transaction, APIError>;

    // Syncs the sale once and gives the backend's answer. `flow` is the life of the flow that
    // asked: a failure once it ended, or once the flow closed, is reported. None when the close
    // already gave this sale its last sync.
    static QCoro::Task<std::optional<Synced>> sync(std::shared_ptr<SaleRecorder> self, BackendClient api,
                                                   ProcessorSale sale, std::shared_ptr<Lifetime> flow);

    // The flow closed: each kept sale gets one last sync, unless a sync of it is running (that one
    // counts) or it already had its last. Each that fails is reported.
    static void close(std::shared_ptr<SaleRecorder> self, BackendClient api, QList<ProcessorSale> kept);

    // Whether the flow's close came: from then on no new charge starts.
    bool isClosed() const { return closed_; }

private:
    static QCoro::Task<> lastSync(std::shared_ptr<SaleRecorder> self, BackendClient api, ProcessorSale sale);
    // The error line of a sale the backend did not record.
    static QString unrecordedLine(const ProcessorSale& sale, const APIError& error);

    // One entry per running sync.
    QList<QUuid> syncing_;
    bool closed_ = false;
    // Since the close: the sales synced, so that none is synced twice after it.
    QSet<QUuid> syncedSinceClose_;
};

} // namespace QM::Architecture::TapToPay
