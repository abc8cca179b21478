#include "Architecture/TapToPay/SaleRecorder.h"

#include <algorithm>
#include <utility>

#include <QCoreApplication>

#include "API/Models/ModelReading.h"
#include "API/Models/TransactionRequests.h"
#include "API/Routes/Resource.h"
#include "Architecture/Namespace.h"
#include "Core/Log.h"

namespace QM::Architecture::TapToPay {

QCoro::Task<std::optional<SaleRecorder::Synced>> SaleRecorder::sync(std::shared_ptr<SaleRecorder> self,
                                                                    BackendClient api, ProcessorSale sale,
                                                                    std::shared_ptr<Lifetime> flow) {
    auto synced = co_await record(self, std::move(api), sale);
    if (!synced) co_return std::nullopt;
    const bool flowIsOver = self->closed_ || (flow && flow->hasEnded());
    if (flowIsOver) {
        self->logSettled(sale, *synced);
    } else if (!synced->isSuccess()) {
        // The flow keeps the sale for another sync; should the flow end with it unrecorded, that
        // end names it again, as an error.
        Log::shared().log(QStringLiteral("*** Approved sale not recorded yet: uuid %1, processor transaction id %2, "
                                         "kept for another sync (%3)")
                              .arg(ModelReading::canonicalUuid(sale.uuid), Log::outside(sale.transactionID),
                                   Log::oneLine(synced->error().description(), 500)),
                          Log::Severity::warning);
    }
    co_return synced;
}

QCoro::Task<std::optional<SaleRecorder::Synced>> SaleRecorder::record(std::shared_ptr<SaleRecorder> self,
                                                                      BackendClient api, ProcessorSale sale) {
    if (self->closed_) {
        if (self->syncedSinceClose_.contains(sale.uuid)) co_return std::nullopt;
        self->syncedSinceClose_.insert(sale.uuid);
    }
    const auto sameSale = [&](const ProcessorSale& other) { return other.uuid == sale.uuid; };
    if (std::none_of(self->unrecorded_.cbegin(), self->unrecorded_.cend(), sameSale)) self->unrecorded_.append(sale);
    self->syncing_.append(sale.uuid);
    // Not tied to the flow: the charge has happened, the record must follow it.
    Resource resource = Resource::syncTransaction(SyncTransactionRequest{sale.uuid, sale.transactionID, sale.emvData});
    auto synced = co_await api.requestStrictly<Transaction>(std::move(resource));
    self->syncing_.removeOne(sale.uuid);
    if (synced.isSuccess()) self->unrecorded_.removeIf(sameSale);
    co_return synced;
}

void SaleRecorder::logSettled(const ProcessorSale& sale, const Synced& synced) const {
    if (synced.isSuccess()) {
        Log::shared().log(QStringLiteral("*** Late approved sale recorded: uuid %1, processor transaction id %2")
                              .arg(ModelReading::canonicalUuid(sale.uuid), Log::outside(sale.transactionID)),
                          Log::Severity::info);
    } else if (!namedAtQuit_.contains(sale.uuid)) {
        Log::shared().log(unrecordedLine(sale, synced.error()), Log::Severity::error);
    }
}

void SaleRecorder::close(std::shared_ptr<SaleRecorder> self, BackendClient api, QList<ProcessorSale> kept) {
    if (!self->closed_) {
        self->closed_ = true;
        for (const auto& uuid : std::as_const(self->syncing_)) self->syncedSinceClose_.insert(uuid);
    }
    // The flow's own list, and what the recorder still holds of it (the store may be gone).
    for (const auto& sale : std::as_const(self->unrecorded_))
        if (std::none_of(kept.cbegin(), kept.cend(), [&](const ProcessorSale& k) { return k.uuid == sale.uuid; }))
            kept.append(sale);
    for (const auto& sale : std::as_const(kept)) {
        if (self->syncing_.contains(sale.uuid) || self->syncedSinceClose_.contains(sale.uuid)) continue;
        lastSync(self, api, sale);
    }
}

void SaleRecorder::follow(std::shared_ptr<SaleRecorder> self, BackendClient api,
                          const std::shared_ptr<Lifetime>& flow) {
    std::weak_ptr<SaleRecorder> weak = self;
    self->api_ = api;
    if (flow) {
        self->flowEnd_ = flow->onEnd([weak, api] {
            if (auto recorder = weak.lock()) close(recorder, api, {});
        });
    }
    if (auto* application = QCoreApplication::instance(); application && !self->quitContext_) {
        self->quitContext_ = std::make_unique<QObject>();
        QObject::connect(application, &QCoreApplication::aboutToQuit, self->quitContext_.get(), [weak] {
            if (auto recorder = weak.lock()) applicationQuits(recorder);
        });
    }
}

void SaleRecorder::applicationQuits(std::shared_ptr<SaleRecorder> self) {
    // Named first: the event loop is ending, so the syncs below may never be answered.
    for (const auto& sale : std::as_const(self->unrecorded_)) {
        if (self->namedAtQuit_.contains(sale.uuid)) continue;
        self->namedAtQuit_.insert(sale.uuid);
        Log::shared().log(QStringLiteral("*** Approved sale not recorded: uuid %1, processor transaction id %2 (the "
                                         "application quit before the backend recorded it)")
                              .arg(ModelReading::canonicalUuid(sale.uuid), Log::outside(sale.transactionID)),
                          Log::Severity::error);
    }
    for (auto& charge : self->pendingCharges_) {
        if (charge.namedAtQuit) continue;
        charge.namedAtQuit = true;
        if (charge.uuid) self->unknownAtQuit_.insert(*charge.uuid);
        Log::shared().log(QStringLiteral("*** %1 outcome unknown: %2 (the application quit before its outcome came)")
                              .arg(charge.what, charge.named),
                          Log::Severity::error);
    }
    close(self, self->api_, {});
}

std::uint64_t SaleRecorder::chargeSent(QString what, QString named, std::optional<QUuid> uuid) {
    pendingCharges_.append(PendingCharge{++chargesSent_, std::move(what), std::move(named), uuid, false});
    return chargesSent_;
}

bool SaleRecorder::chargeAnswered(std::uint64_t charge) {
    for (qsizetype i = 0; i < pendingCharges_.size(); ++i) {
        if (pendingCharges_[i].number != charge) continue;
        const bool named = pendingCharges_[i].namedAtQuit;
        pendingCharges_.removeAt(i);
        return named;
    }
    return false;
}

QCoro::Task<> SaleRecorder::settleLate(std::shared_ptr<SaleRecorder> self, BackendClient api, QUuid uuid,
                                       SaleOutcome outcome) {
    if (outcome.isSuccess()) {
        const ProcessorSale sale = outcome.value();
        auto synced = co_await record(self, std::move(api), sale);
        if (synced) self->logSettled(sale, *synced);
        co_return;
    }
    const auto& error = outcome.error();
    const QString id = ModelReading::canonicalUuid(uuid);
    const QString why = Log::oneLine(error.description(), 500);
    const auto* processor = error.processorError();
    if (error.isOutcomeUnknown()) {
        if (self->unknownAtQuit_.contains(uuid)) co_return;
        Log::shared().log(QStringLiteral("*** Sale outcome unknown after its flow ended: uuid %1 (%2)").arg(id, why),
                          Log::Severity::error);
    } else if (processor && processor->declinedResponseCode()) {
        Log::shared().log(QStringLiteral("*** Sale declined after its flow ended: uuid %1 (%2)").arg(id, why),
                          Log::Severity::warning);
    } else {
        Log::shared().log(QStringLiteral("*** Sale failed after its flow ended: uuid %1 (%2)").arg(id, why),
                          Log::Severity::warning);
    }
}

void SaleRecorder::recordLateApproval(std::shared_ptr<SaleRecorder> self, BackendClient api, ProcessorSale sale) {
    settleLateTask(std::move(self), std::move(api), std::move(sale));
}

QCoro::Task<> SaleRecorder::settleLateTask(std::shared_ptr<SaleRecorder> self, BackendClient api, ProcessorSale sale) {
    const QUuid uuid = sale.uuid;
    co_await settleLate(std::move(self), std::move(api), uuid, SaleOutcome::success(std::move(sale)));
}

QCoro::Task<> SaleRecorder::lastSync(std::shared_ptr<SaleRecorder> self, BackendClient api, ProcessorSale sale) {
    co_await sync(std::move(self), std::move(api), std::move(sale), nullptr);
}

QString SaleRecorder::unrecordedLine(const ProcessorSale& sale, const APIError& error) {
    return QStringLiteral("*** Approved sale not recorded: uuid %1, processor transaction id %2 (%3)")
        .arg(ModelReading::canonicalUuid(sale.uuid), Log::outside(sale.transactionID), error.description());
}

} // namespace QM::Architecture::TapToPay
