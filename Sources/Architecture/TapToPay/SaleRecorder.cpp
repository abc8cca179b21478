/*
 * Records approved sales on the backend and names in the log any it could not record. Every sync
 * passes through record, which keeps unrecorded_ and syncing_ current and picks the client to send
 * with. sync, settleLate and lastSync then decide what to log from the answer record gives. close
 * and applicationQuits walk the sales still held and start a last sync for each one that has not
 * had one. follow hooks both of them onto the flow's end and the application's quit through weak
 * pointers. chargeSent and chargeAnswered keep a numbered list of charges in flight, so that a
 * quit can name the ones still unanswered.
 */
#include "Architecture/TapToPay/SaleRecorder.h"

#include <algorithm>
#include <utility>

#include <QCoreApplication>

#include "API/Models/ModelReading.h"
#include "API/Models/TransactionRequests.h"
#include "API/Pipeline/ResponseDecoding.h"
#include "API/Routes/Resource.h"
#include "Architecture/Namespace.h"
#include "Core/Log.h"

namespace QM::Architecture::TapToPay {

namespace {

// The sync's answer together with the 401 flag, so record can decide on a retry after a fresh
// login without reading the error again.
struct SyncAnswer {
    SaleRecorder::Synced synced;
    // A 401, raised as an error or answered as a status, depending on the client.
    bool refusedForToken = false;
};

// One sync request, read as a route that records money is read (a success only under a 2xx).
QCoro::Task<SyncAnswer> sendSync(BackendClient api, ProcessorSale sale) {
    // Not tied to the flow: the charge has happened, the record must follow it.
    Resource resource = Resource::syncTransaction(SyncTransactionRequest{sale.uuid, sale.transactionID, sale.emvData});
    const auto raw = co_await api.send(std::move(resource), nullptr);
    // The request itself failed, so the 401 is read from the error's kind.
    if (!raw.isSuccess())
        co_return SyncAnswer{SaleRecorder::Synced::failure(raw.error()),
                             raw.error().kind() == APIError::Kind::notAuthorized};
    // A response came: the flag comes from the status code alone, apart from whatever
    // decodeResponse makes of the body.
    co_return SyncAnswer{decodeResponse<Transaction>(raw.value().statusCode, raw.value().body),
                         raw.value().statusCode == 401};
}

// Names a sale by its uuid and processor transaction id only; the sale's emvData never enters the
// line.
QString saleNamed(const ProcessorSale& sale) {
    return QStringLiteral("uuid %1, processor transaction id %2")
        .arg(ModelReading::canonicalUuid(sale.uuid), Log::outside(sale.transactionID));
}

} // namespace

// Syncs as a flow's request, with lateApproval false. With no flow waiting, the outcome is logged
// here. A waiting flow gets the answer itself, and only a failure adds a warning.
QCoro::Task<std::optional<SaleRecorder::Synced>> SaleRecorder::sync(std::shared_ptr<SaleRecorder> self,
                                                                    BackendClient api, ProcessorSale sale,
                                                                    std::shared_ptr<Lifetime> flow) {
    auto synced = co_await record(self, std::move(api), sale, flow, false);
    // None means the close already took this sale, and that sale's last sync does the logging.
    if (!synced) co_return std::nullopt;
    if (self->noFlowWaits(flow, false)) {
        self->logSettled(sale, *synced, false);
    } else if (!synced->isSuccess()) {
        // The flow keeps the sale for another sync; should the flow end with it unrecorded, that
        // end names it again, as an error.
        Log::shared().log(QStringLiteral("*** Approved sale not recorded yet: %1, kept for another sync (%2)")
                              .arg(saleNamed(sale), Log::oneLine(synced->error().description(), 500)),
                          Log::Severity::warning);
    }
    co_return synced;
}

// True for a late approval, after the close, or once the flow ended. A null flow, as lastSync
// passes, counts as waiting only while closed_ is unset, and close sets closed_ before it starts
// any last sync.
bool SaleRecorder::noFlowWaits(const std::shared_ptr<Lifetime>& flow, bool lateApproval) const {
    return lateApproval || closed_ || (flow && flow->hasEnded());
}

// Asks the callback that follow stored. With no callback, or when the callback gives none, the
// flow's own client is used.
BackendClient SaleRecorder::currentClient(const BackendClient& flowsOwn) const {
    if (currentClient_)
        if (auto current = currentClient_()) return std::move(*current);
    return flowsOwn;
}

QCoro::Task<std::optional<SaleRecorder::Synced>> SaleRecorder::record(std::shared_ptr<SaleRecorder> self,
                                                                      BackendClient api, ProcessorSale sale,
                                                                      std::shared_ptr<Lifetime> flow,
                                                                      bool lateApproval) {
    // After the close each uuid is synced at most once. The first record of a sale marks it; a
    // second record, such as a flow's sync arriving after the close started that sale's last sync,
    // returns none.
    if (self->closed_) {
        if (self->syncedSinceClose_.contains(sale.uuid)) co_return std::nullopt;
        self->syncedSinceClose_.insert(sale.uuid);
    }
    const auto sameSale = [&](const ProcessorSale& other) { return other.uuid == sale.uuid; };
    // unrecorded_ holds one entry per uuid, so syncing the same sale again adds no second entry.
    if (std::none_of(self->unrecorded_.cbegin(), self->unrecorded_.cend(), sameSale)) self->unrecorded_.append(sale);
    // A list, not a set. Two overlapping syncs of one sale each add an entry and each remove one,
    // so contains stays true until the last of them ends.
    self->syncing_.append(sale.uuid);
    // The flow's client holds the flow's token, which a later flow's login may have replaced.
    BackendClient client = self->noFlowWaits(flow, lateApproval) ? self->currentClient(api) : api;
    auto answer = co_await sendSync(client, sale);
    // Refused for its token with no flow left to log in again: once more, after a fresh login.
    if (answer.refusedForToken && self->noFlowWaits(flow, lateApproval)) {
        client = self->currentClient(api);
        // The sync is sent again only when both the login request and the backend's status
        // succeed. Otherwise the first, refused answer is the one returned.
        const auto login = co_await client.login(LoginReason::timer, LoginEntryPoint::tapToPay, nullptr);
        if (login.isSuccess() && login.value().status.success()) answer = co_await sendSync(client, sale);
    }
    // Removed only after any retry, so close and the quit see the sale as running for the whole of
    // its record.
    self->syncing_.removeOne(sale.uuid);
    // A failed sync leaves the sale in unrecorded_, where a later close or quit finds it.
    if (answer.synced.isSuccess()) self->unrecorded_.removeIf(sameSale);
    co_return std::move(answer.synced);
}

// Success lines are info. A failure is an error line unless the quit already named the sale, which
// keeps each sale to one failure line.
void SaleRecorder::logSettled(const ProcessorSale& sale, const Synced& synced, bool lateApproval) const {
    if (synced.isSuccess()) {
        // What happened to the sale: its record answers the quit's line, follows an approval that
        // came late, or is the last sync the flow's end gave it.
        const QString what = namedAtQuit_.contains(sale.uuid) ? QStringLiteral("Approved sale recorded after the quit")
                             : lateApproval                   ? QStringLiteral("Late approved sale recorded")
                                                              : QStringLiteral("Approved sale recorded at close");
        Log::shared().log(QStringLiteral("*** %1: %2").arg(what, saleNamed(sale)), Log::Severity::info);
    } else if (!namedAtQuit_.contains(sale.uuid)) {
        Log::shared().log(unrecordedLine(sale, synced.error()), Log::Severity::error);
    }
}

// Can run more than once: from close, from the flow's end and from the quit. closed_ and the
// marking of running syncs happen only the first time.
void SaleRecorder::close(std::shared_ptr<SaleRecorder> self, BackendClient api, QList<ProcessorSale> kept) {
    if (!self->closed_) {
        self->closed_ = true;
        // A sync running at the close counts as the sale's last, so the close starts no second
        // sync for it.
        for (const auto& uuid : std::as_const(self->syncing_)) self->syncedSinceClose_.insert(uuid);
    }
    // The flow's own list, and what the recorder still holds of it (the store may be gone).
    for (const auto& sale : std::as_const(self->unrecorded_))
        if (std::none_of(kept.cbegin(), kept.cend(), [&](const ProcessorSale& k) { return k.uuid == sale.uuid; }))
            kept.append(sale);
    // kept now holds the flow's sales plus those from unrecorded_, with no uuid added twice. For
    // example, kept {A} and unrecorded_ {A, B} give {A, B}.
    for (const auto& sale : std::as_const(kept)) {
        if (self->hadItsLastSync(sale.uuid)) continue;
        // Not awaited: close returns while the last syncs run. Through record, each of them marks
        // its uuid in syncedSinceClose_, so a later close skips that sale.
        lastSync(self, api, sale);
    }
}

bool SaleRecorder::hadItsLastSync(const QUuid& uuid) const {
    return syncing_.contains(uuid) || syncedSinceClose_.contains(uuid);
}

// Keeps api_ for the quit's close and the callback for late syncs. Both hooks capture only a weak
// pointer, so a recorder already destroyed does nothing on the flow's end or the quit.
void SaleRecorder::follow(std::shared_ptr<SaleRecorder> self, BackendClient api, const std::shared_ptr<Lifetime>& flow,
                          CurrentClient current) {
    std::weak_ptr<SaleRecorder> weak = self;
    self->api_ = api;
    self->currentClient_ = std::move(current);
    if (flow) {
        // flowEnd_ holds the subscription. Close gets an empty kept list and works from
        // unrecorded_.
        self->flowEnd_ = flow->onEnd([weak, api] {
            if (auto recorder = weak.lock()) close(recorder, api, {});
        });
    }
    // Connected at most once per recorder, and only when a QCoreApplication exists at the time of
    // the call.
    if (auto* application = QCoreApplication::instance(); application && !self->quitContext_) {
        self->quitContext_ = std::make_unique<QObject>();
        // quitContext_ is the connection's context object, so destroying the recorder drops the
        // connection too.
        QObject::connect(application, &QCoreApplication::aboutToQuit, self->quitContext_.get(), [weak] {
            if (auto recorder = weak.lock()) applicationQuits(recorder);
        });
    }
}

void SaleRecorder::applicationQuits(std::shared_ptr<SaleRecorder> self) {
    // Named first: the event loop is ending, so the last syncs may never be answered. A sale whose
    // last sync already ended was named by it, and the quit starts nothing new for it.
    for (const auto& sale : std::as_const(self->unrecorded_)) {
        if (self->namedAtQuit_.contains(sale.uuid)) continue;
        const bool running = self->syncing_.contains(sale.uuid);
        // Not running, yet synced since the close: its last sync has already ended, and logSettled
        // already wrote its line.
        if (!running && self->syncedSinceClose_.contains(sale.uuid)) continue;
        // Marked before the close below, so logSettled later writes "recorded after the quit" on
        // success and nothing on failure.
        self->namedAtQuit_.insert(sale.uuid);
        Log::shared().log(
            QStringLiteral("*** Approved sale not yet recorded at quit: %1 (its last sync %2 as the "
                           "application quit, not confirmed by the backend)")
                .arg(saleNamed(sale), running ? QStringLiteral("was running") : QStringLiteral("started")),
            Log::Severity::error);
    }
    // Each pending charge is named once. When it has a uuid, that uuid lets settleLate drop a
    // later unknown outcome for it.
    for (auto& charge : self->pendingCharges_) {
        if (charge.namedAtQuit) continue;
        charge.namedAtQuit = true;
        if (charge.uuid) self->unknownAtQuit_.insert(*charge.uuid);
        Log::shared().log(QStringLiteral("*** %1 outcome unknown: %2 (the application quit before its outcome came)")
                              .arg(charge.what, charge.named),
                          Log::Severity::error);
    }
    // Runs after the naming, so the sales it starts are already in namedAtQuit_. It sends with the
    // client that follow stored.
    close(self, self->api_, {});
}

// Numbers start at 1 and rise by one per call, so each pending charge has its own number.
std::uint64_t SaleRecorder::chargeSent(QString what, QString named, std::optional<QUuid> uuid) {
    pendingCharges_.append(PendingCharge{++chargesSent_, std::move(what), std::move(named), uuid, false});
    return chargesSent_;
}

// Removes the first charge with this number. An unknown number, or one already answered, gives
// false.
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
        // Recorded with no flow and as late, so record sends with the current client and
        // logSettled writes the line.
        auto synced = co_await record(self, std::move(api), sale, nullptr, true);
        if (synced) self->logSettled(sale, *synced, true);
        co_return;
    }
    const auto& error = outcome.error();
    const QString id = ModelReading::canonicalUuid(uuid);
    const QString why = Log::oneLine(error.description(), 500);
    const auto* processor = error.processorError();
    // An unknown outcome, a processor decline and any other failure each get their own line. An
    // unknown outcome the quit already named is skipped.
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
    // Starts the task without awaiting it, so the caller returns at once.
    settleLateTask(std::move(self), std::move(api), std::move(sale));
}

QCoro::Task<> SaleRecorder::settleLateTask(std::shared_ptr<SaleRecorder> self, BackendClient api, ProcessorSale sale) {
    // Copied first, because the same call moves sale and the order in which arguments are
    // evaluated is unspecified.
    const QUuid uuid = sale.uuid;
    co_await settleLate(std::move(self), std::move(api), uuid, SaleOutcome::success(std::move(sale)));
}

// The result is dropped, because sync has already done the logging.
QCoro::Task<> SaleRecorder::lastSync(std::shared_ptr<SaleRecorder> self, BackendClient api, ProcessorSale sale) {
    co_await sync(std::move(self), std::move(api), std::move(sale), nullptr);
}

QString SaleRecorder::unrecordedLine(const ProcessorSale& sale, const APIError& error) {
    return QStringLiteral("*** Approved sale not recorded: %1 (%2)")
        .arg(saleNamed(sale), Log::oneLine(error.description(), 500));
}

} // namespace QM::Architecture::TapToPay
