/*
 * Gives each analytics event its service name, its public notification name and whether it carries
 * a payload, all from one table in info. eventName, notificationName and hasPayload each run the
 * whole lookup and keep one field, so track, which calls all three, visits the event three times.
 * The payload flag matches the events that Analytics::properties gives fields of their own; the
 * rest are sent with base properties and notified with empty user info.
 */
#include "Architecture/Analytics/AnalyticsEvent.h"

#include <Quillmark/Notifications.h>

#include "Architecture/Namespace.h"
#include "Core/Overloaded.h"

namespace QM::Architecture {

namespace {

// One row of the table; payload decides whether the notification carries the properties as user
// info.
struct EventInfo {
    QString name;
    QString notification;
    bool payload;
};

// The visitor has no catch-all, so each alternative of AnalyticsEvent needs a lambda here: a new
// event without one fails to compile rather than going unnamed.
EventInfo info(const AnalyticsEvent& event) {
    using namespace AnalyticsEvents;
    namespace N = Notifications;
    return std::visit(
        overloaded{
            [](const VisitedTransactions&) {
                // Each name is sent exactly as written, so changing even its case changes the
                // event name the service receives.
                return EventInfo{QStringLiteral("[Tap To Pay] Visited Transactions List"), N::visitedTransactions(),
                                 true};
            },
            [](const TappedCharge&) {
                return EventInfo{QStringLiteral("[Tap To Pay] Tapped Charge"), N::tappedCharge(), true};
            },
            [](const TappedSendReceipt&) {
                return EventInfo{QStringLiteral("[Tap To Pay] Tapped Send Receipt"), N::tappedSendReceipt(), true};
            },
            [](const TappedSendAnotherReceipt&) {
                return EventInfo{QStringLiteral("[Tap To Pay] Tapped Send Another Receipt"),
                                 N::tappedSendAnotherReceipt(), true};
            },
            [](const SomethingWentWrong&) {
                return EventInfo{QStringLiteral("[Tap To Pay] Something Went Wrong"), N::somethingWentWrong(), true};
            },
            [](const InternalError&) {
                // InternalError's service name differs from its type name; its notification still
                // comes from internalError.
                return EventInfo{QStringLiteral("[Tap To Pay] Unhandled SDK Error"), N::internalError(), true};
            },
            [](const TransactionDeclined&) {
                return EventInfo{QStringLiteral("[Tap To Pay] Transaction Declined"), N::transactionDeclined(), true};
            },
            [](const ViewedScreen&) {
                return EventInfo{QStringLiteral("[Tap To Pay] Viewed Screen"), N::viewedScreen(), true};
            },
            [](const ScreenTimerWarning&) {
                return EventInfo{QStringLiteral("[Tap to Pay] Screen Timer Warning"), N::screenTimerWarning(), true};
            },
            [](const AddedTip&) {
                return EventInfo{QStringLiteral("[Tap to Pay] Added a Tip"), N::addedTip(), true};
            },
            [](const ToggledTips&) {
                return EventInfo{QStringLiteral("[Tap to Pay] Toggled Tips"), N::toggledTip(), true};
            },
            [](const ToggledSalexTaxForThisTransaction&) {
                return EventInfo{QStringLiteral("[Tap to Pay] Toggled Sales Tax Per Transaction"),
                                 N::toggledSalesTaxForThisTransaction(), true};
            },
            [](const ToggledSalesTax&) {
                return EventInfo{QStringLiteral("[Tap to Pay] Toggled Sales Tax"), N::toggledSalesTax(), true};
            },
            [](const ManualCardEntryErrorEvent&) {
                return EventInfo{QStringLiteral("[Tap to Pay] Manual Card Entry: Error"), N::manualCardEntryError(),
                                 true};
            },
            [](const ManualCardEntryScanner&) {
                return EventInfo{QStringLiteral("[Tap to Pay] Manual Card Entry: Scanner"), N::manualCardEntryScanner(),
                                 true};
            },
            [](const TappedManualEntry&) {
                // From here on each event has no payload: its properties hold only version, build,
                // connectivity and identity, and its notification is posted with an empty map.
                return EventInfo{QStringLiteral("[Tap To Pay] Tapped Manual Entry"), N::tappedManualEntry(), false};
            },
            [](const TappedRefund&) {
                return EventInfo{QStringLiteral("[Tap To Pay] Tapped Refund"), N::tappedRefundPayment(), false};
            },
            [](const TappedCancel&) {
                return EventInfo{QStringLiteral("[Tap To Pay] Tapped Cancel"), N::tappedCancelPayment(), false};
            },
            [](const TappedSkip&) {
                return EventInfo{QStringLiteral("[Tap To Pay] Tapped Skip"), N::tappedSkipReceipt(), false};
            },
            [](const TappedCallUs&) {
                return EventInfo{QStringLiteral("[Tap To Pay] Call Us Clicked"), N::tappedCallUs(), false};
            },
            [](const ReadCancelled&) {
                // Also what track sends in place of an InternalError that wraps a cancelled read.
                return EventInfo{QStringLiteral("[Tap to Pay] Read Cancelled"), N::readCancelled(), false};
            },
            [](const CancellationSupportDismissal&) {
                return EventInfo{QStringLiteral("[Tap to Pay] Cancellation Support: Dismissal"),
                                 N::cancellationSupportDismissal(), false};
            },
            [](const CancellationSupportTryAgain&) {
                return EventInfo{QStringLiteral("[Tap to Pay] Cancellation Support: Try Again"),
                                 N::cancellationSupportTryAgain(), false};
            },
            [](const CancellationSupportOpenVirtualTerminal&) {
                // The open-virtual-terminal event goes to the service under a manual card entry
                // name.
                return EventInfo{QStringLiteral("[Tap to Pay] Cancellation Support: Manual Card Entry"),
                                 N::cancellationSupportOpenVirtualTerminal(), false};
            },
        },
        event);
}

} // namespace

// Each accessor repeats the visit and keeps a single field.
QString eventName(const AnalyticsEvent& event) { return info(event).name; }
QString notificationName(const AnalyticsEvent& event) { return info(event).notification; }
bool hasPayload(const AnalyticsEvent& event) { return info(event).payload; }

} // namespace QM::Architecture
