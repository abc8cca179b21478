#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

#include <QList>
#include <QObject>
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
#include "Core/Subject.h"

namespace QM::Architecture::TapToPay {

// Records the flow's approved card sales on the backend. Once the processor approved a sale the
// card is charged, so its record must not hang on the flow: a sync holds only the client and the
// sale and runs to its end whatever became of the flow. Once the flow is over, each sale it still
// kept gets one last sync, and every sale left unrecorded then leaves an error line that names it
// by the backend's uuid and the processor's id, never by its card data. The flow is over at its
// close, when its store goes, and when the application quits; a charge still on its way then is
// named as well, as its outcome may never come.
//
// A sync sent once no flow waits for it (a last sync, a late approval) goes with the credentials
// current when it is sent: the live flow's client when that flow talks to the same backend, else
// the recorder's own. Refused for its token once no flow is left to act on it, it is sent once
// more after a fresh login: a sync only records, it moves no money.
class SaleRecorder {
public:
    using Synced = Result<Transaction, APIError>;
    using SaleOutcome = Result<ProcessorSale, APIError>;
    // The client a late sync is sent with, when there is a better one than the flow's own.
    using CurrentClient = std::function<std::optional<BackendClient>()>;

    // Syncs the sale once and gives the backend's answer. `flow` is the life of the flow that
    // asked: a failure once it ended, or once the flow closed, is reported. None when the close
    // already gave this sale its last sync.
    static QCoro::Task<std::optional<Synced>> sync(std::shared_ptr<SaleRecorder> self, BackendClient api,
                                                   ProcessorSale sale, std::shared_ptr<Lifetime> flow);

    // The flow closed: each kept sale gets one last sync, unless a sync of it is running (that one
    // counts) or it already had its last. Each that fails is reported.
    static void close(std::shared_ptr<SaleRecorder> self, BackendClient api, QList<ProcessorSale> kept);

    // Ends the flow with `flow`, the life of its store, as a close would: a host that deletes the
    // flow gives its kept sales their last sync too. The application's quit ends it as well, and
    // as those syncs may never be answered then, each is named in the log first. `current` gives
    // the client a late sync is sent with (none: the flow's own).
    static void follow(std::shared_ptr<SaleRecorder> self, BackendClient api, const std::shared_ptr<Lifetime>& flow,
                       CurrentClient current = {});
    // The application is quitting: each sale whose last sync the quit starts or finds running is
    // named as not confirmed (a sale whose last sync already failed was named then); a sync
    // confirmed after that says so in a line of its own. Each charge whose outcome has not come is
    // named too.
    static void applicationQuits(std::shared_ptr<SaleRecorder> self);

    // The outcome of sale `uuid` that came when no flow waited for it any more (closed, gone, or
    // past the reader's time-out): an approval is synced once; one line names the sale and how it
    // ended (approved and recorded, approved and not recorded, unknown, declined, failed).
    static QCoro::Task<> settleLate(std::shared_ptr<SaleRecorder> self, BackendClient api, QUuid uuid,
                                    SaleOutcome outcome);
    // An approval the reader gave after the sale's time-out: settled as above, from no one's wait.
    static void recordLateApproval(std::shared_ptr<SaleRecorder> self, BackendClient api, ProcessorSale sale);

    // Whether the flow's close came: from then on no new charge starts.
    bool isClosed() const { return closed_; }

    // A charge went out ("Sale" on a card reader, "Direct payment" for a keyed card), named by
    // `named` (its uuid where it has one, what its request carried; never card data): until its
    // outcome comes, the application's quit names it as unknown, as that outcome may never come.
    // Gives the charge's number.
    std::uint64_t chargeSent(QString what, QString named, std::optional<QUuid> uuid = std::nullopt);
    // The outcome of charge `charge` came: whether the quit had named it already.
    bool chargeAnswered(std::uint64_t charge);

private:
    static QCoro::Task<> lastSync(std::shared_ptr<SaleRecorder> self, BackendClient api, ProcessorSale sale);
    // One sync with its guards and bookkeeping, logging nothing; none when the close took the sale.
    // `flow` is the life of the flow waiting for it; none for a late approval, which no flow waits for.
    static QCoro::Task<std::optional<Synced>> record(std::shared_ptr<SaleRecorder> self, BackendClient api,
                                                     ProcessorSale sale, std::shared_ptr<Lifetime> flow,
                                                     bool lateApproval);
    static QCoro::Task<> settleLateTask(std::shared_ptr<SaleRecorder> self, BackendClient api, ProcessorSale sale);
    // Whether no flow waits for the sync any more: the flow closed or ended, or it never waited.
    bool noFlowWaits(const std::shared_ptr<Lifetime>& flow, bool lateApproval) const;
    // The client a sync sent now, once no flow waits for it, goes with.
    BackendClient currentClient(const BackendClient& flowsOwn) const;
    // Whether the close already gave the sale its last sync, or found it running.
    bool hadItsLastSync(const QUuid& uuid) const;
    // The line of a sale recorded, or not, once no flow waited for it.
    void logSettled(const ProcessorSale& sale, const Synced& synced, bool lateApproval) const;
    // The error line of a sale the backend did not record.
    static QString unrecordedLine(const ProcessorSale& sale, const APIError& error);

    // One entry per running sync.
    QList<QUuid> syncing_;
    bool closed_ = false;
    // Since the close: the sales synced, so that none is synced twice after it.
    QSet<QUuid> syncedSinceClose_;
    // The approved sales the backend has not recorded yet, syncing or kept, in the order they came.
    QList<ProcessorSale> unrecorded_;
    // Named in the log as the application quit, their last sync unconfirmed: a later failure of
    // theirs adds no second line, a success says it was recorded after the quit.
    QSet<QUuid> namedAtQuit_;
    // Charges named as the application quit before their outcome came: a later unknown outcome adds
    // no second line (an approval or a decline still does).
    QSet<QUuid> unknownAtQuit_;
    struct PendingCharge {
        std::uint64_t number = 0;
        QString what;
        QString named;
        std::optional<QUuid> uuid;
        bool namedAtQuit = false;
    };
    // The charges sent whose outcome has not come yet.
    QList<PendingCharge> pendingCharges_;
    std::uint64_t chargesSent_ = 0;
    BackendClient api_;
    CurrentClient currentClient_;
    Subscription flowEnd_;
    // Holds the quit connection: it goes with the recorder.
    std::unique_ptr<QObject> quitContext_;
};

} // namespace QM::Architecture::TapToPay
