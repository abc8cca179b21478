/*
 * Provides the name of each notification the kit posts, plus a way to watch them. Each name is a
 * function that returns a constant string, built by one macro. The macro is undefined right after
 * use so it cannot leak into files that include this header. A host passes one of these names, or
 * an empty name, to observe and gets back a handle. The callback runs for as long as that handle
 * lives.
 */
#pragma once

#include <functional>
#include <memory>

#include <QString>
#include <QVariantMap>

// Names of the notifications the kit posts on the default notification centre.
namespace QM::Notifications {

// Each expansion is an inline function, so many translation units can include the header without
// clashing. The function-local static is built on the first call and the same object is returned
// every time.
#define QM_NOTIFICATION(member, text)                                                                                  \
    inline const QString& member() {                                                                                   \
        static const QString name = QStringLiteral(text);                                                              \
        return name;                                                                                                   \
    }

// Several member names differ from the text they post, for example tappedRefundPayment posts
// "co.quillmark.sdk.tappedRefund" and tappedCallUs posts "callUsActionClicked". Pass the
// function's result to observe rather than a hand-written string.
QM_NOTIFICATION(userActivity, "co.quillmark.sdk.userActivity")
QM_NOTIFICATION(visitedTransactions, "co.quillmark.sdk.visitedTransactions")
QM_NOTIFICATION(tappedCharge, "co.quillmark.sdk.tappedCharge")
QM_NOTIFICATION(tappedManualEntry, "co.quillmark.sdk.tappedManualEntry")
QM_NOTIFICATION(tappedSendReceipt, "co.quillmark.sdk.tappedSendReceipt")
QM_NOTIFICATION(tappedRefundPayment, "co.quillmark.sdk.tappedRefund")
QM_NOTIFICATION(tappedCancelPayment, "co.quillmark.sdk.tappedCancel")
QM_NOTIFICATION(tappedSkipReceipt, "co.quillmark.sdk.tappedSkip")
QM_NOTIFICATION(tappedSendAnotherReceipt, "co.quillmark.sdk.tappedSendAnotherReceipt")
QM_NOTIFICATION(tappedCallUs, "co.quillmark.sdk.callUsActionClicked")
QM_NOTIFICATION(viewedScreen, "co.quillmark.sdk.viewedScreen")
QM_NOTIFICATION(screenTimerWarning, "co.quillmark.sdk.screenTimerWarning")
QM_NOTIFICATION(addedTip, "co.quillmark.sdk.addedTip")
QM_NOTIFICATION(toggledTip, "co.quillmark.sdk.toggledTip")
QM_NOTIFICATION(toggledSalesTax, "co.quillmark.sdk.toggledSalesTax")
QM_NOTIFICATION(toggledSalesTaxForThisTransaction, "co.quillmark.sdk.toggledSalesTax.transaction")
QM_NOTIFICATION(readCancelled, "co.quillmark.sdk.readCancelled")
QM_NOTIFICATION(cancellationSupportDismissal, "co.quillmark.sdk.cancellationSupport.supportDismissal")
QM_NOTIFICATION(cancellationSupportTryAgain, "co.quillmark.sdk.cancellationSupport.tryAgain")
QM_NOTIFICATION(cancellationSupportOpenVirtualTerminal, "co.quillmark.sdk.cancellationSupport.openVirtualTerminal")
QM_NOTIFICATION(manualCardEntryError, "co.quillmark.sdk.manualCardEntry.error")
QM_NOTIFICATION(manualCardEntryScanner, "co.quillmark.sdk.manualCardEntry.scanner")
QM_NOTIFICATION(somethingWentWrong, "co.quillmark.sdk.somethingWentWrong")
QM_NOTIFICATION(internalError, "co.quillmark.sdk.internalError")
QM_NOTIFICATION(transactionDeclined, "co.quillmark.sdk.transactionDeclined")

#undef QM_NOTIFICATION

// Observes the notifications the kit posts, on the main thread: those named `name`, or every
// one when it is empty. Observation lasts as long as the returned handle.
using Observer = std::function<void(const QString& name, const QVariantMap& userInfo)>;
// The shared_ptr<void> hides the handle's type, so a host can only hold it or drop it. If it is
// discarded as a temporary, observation ends at once, so keep a copy in a longer-lived object.
std::shared_ptr<void> observe(const QString& name, Observer observer);

} // namespace QM::Notifications
