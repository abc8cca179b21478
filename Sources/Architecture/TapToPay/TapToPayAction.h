/*
 * Defines the Tap to Pay actions, one struct per case, and gathers them into the Action variant.
 * Most structs come from two macros. Each gets a typeName string and defaulted equality, so
 * actions compare by value. Payload cases also get payload(), a const reference to their single
 * member. The hand-written structs instead declare payloadDescription(), defined in the matching
 * source file, for payloads whose text form is built or redacted there.
 */
#pragma once

#include <optional>
#include <variant>

#include <QList>
#include <QString>
#include <QUrl>

#include <Quillmark/Login.h>

#include "API/APIError.h"
#include "API/Models/LoginResponse.h"
#include "API/Models/Status.h"
#include "API/Models/Transaction.h"
#include "API/Processor/ProcessorResponseCode.h"
#include "API/Processor/ProcessorSale.h"
#include "Architecture/ManualCardEntry/ManualCardEntryError.h"
#include "Architecture/ManualCardEntry/ManualCardExpandedProcessingDetails.h"
#include "Architecture/Navigation/Navigation.h"
#include "Architecture/PaymentAmount/PaymentAmount.h"
#include "Architecture/Postsale/PostsaleAction.h"
#include "Architecture/PaymentAmount/TipAmount.h"
#include "Architecture/TapToPay/TransactionSetup.h"
#include "Architecture/TransactionDetails/TransactionDetailsAction.h"
#include "Core/Decimal.h"
#include <Quillmark/Result.h>
#include "Architecture/Namespace.h"
#include "ProximityReader/PaymentSession/PreparationEvent.h"
#include "ProximityReader/PaymentSession/ReadError.h"
#include "ProximityReader/PaymentSession/ReadEvent.h"
#include "ProximityReader/PaymentSession/ReadResult.h"

namespace QM::Architecture::TapToPay {

// Every event that can change the Tap to Pay state, one struct per case.
namespace Actions {

// The case name is the struct's name with a lower-case first letter ("performLogin").
#define QM_TTP_ACTION(Name)                                                                                            \
    struct Name {                                                                                                      \
        static constexpr const char* typeName = #Name;                                                                 \
        friend bool operator==(const Name&, const Name&) = default;                                                    \
    };
// The member's type comes last as the variadic part. A type holding commas, such as
// Result<LoginResponse, APIError>, then passes through whole instead of being split into separate
// macro arguments.
#define QM_TTP_ACTION_WITH(Name, member, ...)                                                                          \
    struct Name {                                                                                                      \
        static constexpr const char* typeName = #Name;                                                                 \
        __VA_ARGS__ member;                                                                                            \
        const auto& payload() const { return member; }                                                                 \
        friend bool operator==(const Name&, const Name&) = default;                                                    \
    };

// Arguments are the case name, the member name, then the type. This line gives struct PerformLogin
// with a LoginReason member named reason, which payload() returns.
QM_TTP_ACTION_WITH(PerformLogin, reason, LoginReason)
QM_TTP_ACTION_WITH(ReceiveLoginPreDelay, result, Result<LoginResponse, APIError>)
QM_TTP_ACTION_WITH(ReceiveLoginPostDelay, login, LoginResponse)
QM_TTP_ACTION_WITH(ReceiveStatus, result, Result<Status, APIError>)
QM_TTP_ACTION_WITH(ReceiveProcessor, result, Result<Nothing, APIError>)
QM_TTP_ACTION_WITH(PerformSaleComplete, result, Result<ProcessorSale, APIError>)
QM_TTP_ACTION_WITH(ReceiveTapToPayPreparationEvent, event, PreparationEvent)
QM_TTP_ACTION_WITH(PaymentAmountInput, amount, PaymentAmount)
QM_TTP_ACTION_WITH(CustomTipAmountInput, amount, PaymentAmount)
QM_TTP_ACTION_WITH(SetTransactionType, type, TransactionType)
QM_TTP_ACTION_WITH(StartTapToPayTransaction, setup, TransactionSetup)
QM_TTP_ACTION_WITH(StartManualCardEntryTransaction, setup, TransactionSetup)
QM_TTP_ACTION_WITH(ShowTransactionDeclined, isShowing, bool)
QM_TTP_ACTION_WITH(SetTipAmount, tip, std::optional<TipAmount>)
QM_TTP_ACTION_WITH(TapToPayEvent, event, ReadEvent)
QM_TTP_ACTION_WITH(TapToPayFailed, error, ReadError)
struct TapToPayComplete {
    // Written by hand, so it must be kept equal to the struct's name, as #Name would give in the
    // macros.
    static constexpr const char* typeName = "TapToPayComplete";
    // Only its id reaches the text form.
    ReadResult result;
    QString payloadDescription() const;
    friend bool operator==(const TapToPayComplete&, const TapToPayComplete&) = default;
};
QM_TTP_ACTION_WITH(TransactionComplete, result, Result<Transaction, APIError>)
// The backend's answer to syncing a sale that was approved earlier but not recorded.
QM_TTP_ACTION_WITH(ReceiveKeptSaleSync, result, Result<Transaction, APIError>)
QM_TTP_ACTION_WITH(TransactionDeclined, code, ProcessorResponseCode)
struct ResetPaymentState {
    static constexpr const char* typeName = "ResetPaymentState";
    // Both default to false, so a plain ResetPaymentState{} sets neither flag.
    bool navigateBackToPresale = false;
    bool resetAmount = false;
    QString payloadDescription() const;
    friend bool operator==(const ResetPaymentState&, const ResetPaymentState&) = default;
};
QM_TTP_ACTION_WITH(CloseTapToPay, reason, DismissalReason)
struct Postsale {
    static constexpr const char* typeName = "Postsale";
    ::QM::Architecture::Postsale::Action action;
    QString payloadDescription() const;
    friend bool operator==(const Postsale&, const Postsale&) = default;
};
QM_TTP_ACTION_WITH(SynchronizeNavigation, navigation, Navigation)
QM_TTP_ACTION_WITH(ReceiveTransactionsResponse, result, Result<QList<Transaction>, APIError>)
QM_TTP_ACTION_WITH(SelectTransaction, transaction, Transaction)
struct TransactionDetails {
    static constexpr const char* typeName = "TransactionDetails";
    ::QM::Architecture::TransactionDetails::Action action;
    QString payloadDescription() const;
    friend bool operator==(const TransactionDetails&, const TransactionDetails&) = default;
};
QM_TTP_ACTION_WITH(OpenURL, url, QUrl)
// The typed card: its text form keeps only the number's last four digits.
QM_TTP_ACTION_WITH(StartManualCardProcessor, details, ManualCardExpandedProcessingDetails)
QM_TTP_ACTION_WITH(ManualCardEntryFailed, error, ManualCardEntryError)
QM_TTP_ACTION_WITH(EnableTips, isEnabled, bool)
QM_TTP_ACTION_WITH(EnableSalesTax, isEnabled, bool)
QM_TTP_ACTION_WITH(EnableSalesTaxForThisTransaction, isEnabled, bool)
QM_TTP_ACTION_WITH(SetTaxRate, rate, Decimal)
// How the merchant's settings changes ended on the backend, once none waits to be sent.
QM_TTP_ACTION_WITH(ReceiveSettingsUpdate, result, Result<Nothing, APIError>)
// A card reference stands for the card: its text form never shows it.
struct SetCardRef {
    static constexpr const char* typeName = "SetCardRef";
    // Compared by equality like any other member, but printed only as a placeholder.
    QString cardRef;
    QString payloadDescription() const;
    friend bool operator==(const SetCardRef&, const SetCardRef&) = default;
};
QM_TTP_ACTION_WITH(SetKountSessionID, sessionID, QString)
// The keyed charge's challenge ended: with its token, or none when it could not run here. The
// token is a credential: its text form never shows it.
struct ManualCardChallengeFinished {
    static constexpr const char* typeName = "ManualCardChallengeFinished";
    // nullopt when the challenge could not run here.
    std::optional<QString> token;
    QString payloadDescription() const;
    friend bool operator==(const ManualCardChallengeFinished&, const ManualCardChallengeFinished&) = default;
};
// Cases with no payload are empty structs, so any two of the same case compare equal.
QM_TTP_ACTION(Start)
QM_TTP_ACTION(FetchStatus)
QM_TTP_ACTION(SetupProcessor)
QM_TTP_ACTION(PrepareTapToPay)
QM_TTP_ACTION(ReaderReady)
QM_TTP_ACTION(FirstTimeReaderReady)
QM_TTP_ACTION(LoadingFinished)
QM_TTP_ACTION(StartTransaction)
QM_TTP_ACTION(StartProcessorTransaction)
QM_TTP_ACTION(RetryTransaction)
QM_TTP_ACTION(ShowCancellationSupport)
QM_TTP_ACTION(CancellationSupportTryAgain)
QM_TTP_ACTION(CancellationSupportOpenManualCardEntry)
QM_TTP_ACTION(ShowSupport)
QM_TTP_ACTION(ShowSettings)
QM_TTP_ACTION(ShowTips)
QM_TTP_ACTION(ShowTransactions)
QM_TTP_ACTION(FetchTransactions)
QM_TTP_ACTION(StartManualCardEntry)
QM_TTP_ACTION(CardEducation)
QM_TTP_ACTION(PhoneEducation)
QM_TTP_ACTION(FirstTimeSetup)
QM_TTP_ACTION(CalculateSalesTax)
// The once-per-installation tipping notice has been shown to an administrator.
QM_TTP_ACTION(TipsAlertShown)

#undef QM_TTP_ACTION
#undef QM_TTP_ACTION_WITH

} // namespace Actions

using Action = std::variant<
    Actions::PerformLogin, Actions::ReceiveLoginPreDelay, Actions::ReceiveLoginPostDelay, Actions::ReceiveStatus,
    Actions::ReceiveProcessor, Actions::PerformSaleComplete, Actions::ReceiveTapToPayPreparationEvent,
    Actions::PaymentAmountInput, Actions::CustomTipAmountInput, Actions::SetTransactionType,
    Actions::StartTapToPayTransaction, Actions::StartManualCardEntryTransaction, Actions::ShowTransactionDeclined,
    Actions::SetTipAmount, Actions::TapToPayEvent, Actions::TapToPayFailed, Actions::TapToPayComplete,
    Actions::TransactionComplete, Actions::ReceiveKeptSaleSync, Actions::TransactionDeclined,
    Actions::ResetPaymentState, Actions::CloseTapToPay, Actions::Postsale, Actions::SynchronizeNavigation,
    Actions::ReceiveTransactionsResponse, Actions::SelectTransaction, Actions::TransactionDetails, Actions::OpenURL,
    Actions::StartManualCardProcessor, Actions::ManualCardEntryFailed, Actions::EnableTips, Actions::EnableSalesTax,
    Actions::EnableSalesTaxForThisTransaction, Actions::SetTaxRate, Actions::SetCardRef, Actions::SetKountSessionID,
    Actions::Start, Actions::FetchStatus, Actions::SetupProcessor, Actions::PrepareTapToPay, Actions::ReaderReady,
    Actions::FirstTimeReaderReady, Actions::LoadingFinished, Actions::StartTransaction,
    Actions::StartProcessorTransaction, Actions::RetryTransaction, Actions::ShowCancellationSupport,
    Actions::CancellationSupportTryAgain, Actions::CancellationSupportOpenManualCardEntry, Actions::ShowSupport,
    Actions::ShowSettings, Actions::ShowTips, Actions::ShowTransactions, Actions::FetchTransactions,
    Actions::StartManualCardEntry, Actions::CardEducation, Actions::PhoneEducation, Actions::FirstTimeSetup,
    Actions::CalculateSalesTax, Actions::ReceiveSettingsUpdate, Actions::ManualCardChallengeFinished,
    Actions::TipsAlertShown>;

// "caseName" for a case without payload, "caseName(payload)" otherwise; the action logger
// posts it as a notification name. Card data and keys never show in it.
QString description(const Action& action);

} // namespace QM::Architecture::TapToPay
