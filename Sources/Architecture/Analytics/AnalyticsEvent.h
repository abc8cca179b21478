/*
 * Defines every analytics event as a small struct and joins them in the AnalyticsEvent variant;
 * Analytics turns each one's fields into properties, and the functions declared here give its
 * names and payload flag.
 */
#pragma once

#include <optional>
#include <variant>

#include <QString>
#include <QStringList>

#include "API/Models/ReceiptContactInfo.h"
#include "API/Processor/ProcessorResponseCode.h"
#include "Architecture/Analytics/AnalyticsError.h"
#include "Architecture/Analytics/TrackedScreen.h"
#include "Architecture/ManualCardEntry/ManualCardEntryError.h"
#include "Architecture/Namespace.h"
#include "Architecture/PaymentAmount/TipAmount.h"
#include "Core/Decimal.h"

namespace QM::Architecture {

// One tracked analytics event.
namespace AnalyticsEvents {

struct VisitedTransactions {
    // Sent as "empty".
    bool isEmpty = false;
};
struct TappedCharge {
    Decimal amount;
};
struct TappedSendReceipt {
    // An absent contact is reported as "none"; a present one as the contact's case name.
    std::optional<ReceiptContactInfo> contact;
};
struct TappedSendAnotherReceipt {
    std::optional<ReceiptContactInfo> contact;
};
struct SomethingWentWrong {
    QString screen;
};
// Built from an AnalyticsError; a cancelled read is dropped, or turned into ReadCancelled, before
// sending.
struct InternalError {
    AnalyticsError error;
    QString filename;
    // Sent together with filename as "file:line".
    int line = 0;
};
struct TransactionDeclined {
    ProcessorResponseCode code;
};
struct ViewedScreen {
    TrackedScreen screen;
    // Unset means no duration key at all.
    std::optional<double> seconds;
};
struct ScreenTimerWarning {
    TrackedScreen screen;
    std::optional<double> seconds;
};
struct AddedTip {
    // The subtotal before tip; tip and total are derived from it and tipAmount when sent.
    Decimal amount;
    TipAmount tipAmount;
};
struct ToggledTips {
    bool newValue = false;
};
struct ToggledSalexTaxForThisTransaction {
    // Sent as "new_value", like the other two toggles.
    bool newValue = false;
};
struct ToggledSalesTax {
    bool newValue = false;
};
struct ManualCardEntryErrorEvent {
    ManualCardEntryError error;
};
struct ManualCardEntryScanner {
    // Sent as a JSON array in the same order.
    QStringList scanned;
};
// Events from here on carry no fields; only their names and notifications tell them apart.
struct TappedManualEntry {};
struct TappedRefund {};
struct TappedCancel {};
struct TappedSkip {};
struct TappedCallUs {};
struct ReadCancelled {};
struct CancellationSupportDismissal {};
struct CancellationSupportTryAgain {};
struct CancellationSupportOpenVirtualTerminal {};

} // namespace AnalyticsEvents

using AnalyticsEvent = std::variant<
    AnalyticsEvents::VisitedTransactions, AnalyticsEvents::TappedCharge, AnalyticsEvents::TappedSendReceipt,
    AnalyticsEvents::TappedSendAnotherReceipt, AnalyticsEvents::SomethingWentWrong, AnalyticsEvents::InternalError,
    AnalyticsEvents::TransactionDeclined, AnalyticsEvents::ViewedScreen, AnalyticsEvents::ScreenTimerWarning,
    AnalyticsEvents::AddedTip, AnalyticsEvents::ToggledTips, AnalyticsEvents::ToggledSalexTaxForThisTransaction,
    AnalyticsEvents::ToggledSalesTax, AnalyticsEvents::ManualCardEntryErrorEvent,
    AnalyticsEvents::ManualCardEntryScanner, AnalyticsEvents::TappedManualEntry, AnalyticsEvents::TappedRefund,
    AnalyticsEvents::TappedCancel, AnalyticsEvents::TappedSkip, AnalyticsEvents::TappedCallUs,
    AnalyticsEvents::ReadCancelled, AnalyticsEvents::CancellationSupportDismissal,
    AnalyticsEvents::CancellationSupportTryAgain, AnalyticsEvents::CancellationSupportOpenVirtualTerminal>;

// The event's name as the analytics service receives it.
QString eventName(const AnalyticsEvent& event);
// The public notification posted for the event.
QString notificationName(const AnalyticsEvent& event);
// Whether the event carries a payload (its notification then carries the properties).
bool hasPayload(const AnalyticsEvent& event);

} // namespace QM::Architecture
