#include "Architecture/TapToPay/SaleRecorder.h"

#include <utility>

#include "API/Models/ModelReading.h"
#include "API/Models/TransactionRequests.h"
#include "API/Routes/Resource.h"
#include "Architecture/Namespace.h"
#include "Core/Log.h"

namespace QM::Architecture::TapToPay {

QCoro::Task<std::optional<SaleRecorder::Synced>> SaleRecorder::sync(std::shared_ptr<SaleRecorder> self,
                                                                    BackendClient api, ProcessorSale sale,
                                                                    std::shared_ptr<Lifetime> flow) {
    if (self->closed_) {
        if (self->syncedSinceClose_.contains(sale.uuid)) co_return std::nullopt;
        self->syncedSinceClose_.insert(sale.uuid);
    }
    self->syncing_.append(sale.uuid);
    // Not tied to the flow: the charge has happened, the record must follow it.
    Resource resource = Resource::syncTransaction(SyncTransactionRequest{sale.uuid, sale.transactionID, sale.emvData});
    auto synced = co_await api.request<Transaction>(std::move(resource));
    self->syncing_.removeOne(sale.uuid);
    const bool flowIsOver = self->closed_ || (flow && flow->hasEnded());
    if (!synced.isSuccess() && flowIsOver)
        Log::shared().log(unrecordedLine(sale, synced.error()), Log::Severity::error);
    co_return synced;
}

void SaleRecorder::close(std::shared_ptr<SaleRecorder> self, BackendClient api, QList<ProcessorSale> kept) {
    if (!self->closed_) {
        self->closed_ = true;
        for (const auto& uuid : std::as_const(self->syncing_)) self->syncedSinceClose_.insert(uuid);
    }
    for (const auto& sale : kept) {
        if (self->syncing_.contains(sale.uuid) || self->syncedSinceClose_.contains(sale.uuid)) continue;
        lastSync(self, api, sale);
    }
}

QCoro::Task<> SaleRecorder::lastSync(std::shared_ptr<SaleRecorder> self, BackendClient api, ProcessorSale sale) {
    co_await sync(std::move(self), std::move(api), std::move(sale), nullptr);
}

QString SaleRecorder::unrecordedLine(const ProcessorSale& sale, const APIError& error) {
    return QStringLiteral("*** Approved sale not recorded: uuid %1, processor transaction id %2 (%3)")
        .arg(ModelReading::canonicalUuid(sale.uuid), Log::outside(sale.transactionID), error.description());
}

} // namespace QM::Architecture::TapToPay
