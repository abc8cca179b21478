#pragma once

#include <cstdint>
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
class SaleRecorder {
public:
    using Synced = Result<Transaction, APIError>;
    using SaleOutcome = Result<ProcessorSale, APIError>;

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
    // as those syncs cannot finish then, each sale not yet recorded is named in the log first.
    static void follow(std::shared_ptr<SaleRecorder> self, BackendClient api, const std::shared_ptr<Lifetime>& flow);
    // The application is quitting: each sale not yet recorded is named, then gets its last sync;
    // each charge whose outcome has not come is named too.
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
    static QCoro::Task<std::optional<Synced>> record(std::shared_ptr<SaleRecorder> self, BackendClient api,
                                                     ProcessorSale sale);
    static QCoro::Task<> settleLateTask(std::shared_ptr<SaleRecorder> self, BackendClient api, ProcessorSale sale);
    // The line of a sale recorded, or not, once no flow waited for it.
    void logSettled(const ProcessorSale& sale, const Synced& synced) const;
    // The error line of a sale the backend did not record.
    static QString unrecordedLine(const ProcessorSale& sale, const APIError& error);

    // One entry per running sync.
    QList<QUuid> syncing_;
    bool closed_ = false;
    // Since the close: the sales synced, so that none is synced twice after it.
    QSet<QUuid> syncedSinceClose_;
    // The approved sales the backend has not recorded yet, syncing or kept, in the order they came.
    QList<ProcessorSale> unrecorded_;
    // Named in the log as the application quit: a later failure of theirs adds no second line.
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
    Subscription flowEnd_;
    // Holds the quit connection: it goes with the recorder.
    std::unique_ptr<QObject> quitContext_;
};

} // namespace QM::Architecture::TapToPay
