#pragma once

#include <optional>

#include "Architecture/Namespace.h"
#include "Architecture/TapToPay/TapToPayAction.h"
#include "Architecture/TapToPay/TapToPayEffects.h"
#include "Architecture/TapToPay/TapToPayEnvironment.h"
#include "Architecture/TapToPay/TapToPayState.h"

// One pure overload per action of the flow, grouped by topic, each in the file named for its
// topic. The reducer reaches them through one std::visit with no catch-all, so an action
// without its overload does not compile. Each changes the state and returns what the store
// runs: every call into the world is in the returned effect.
namespace QM::Architecture::TapToPay {

using Reduced = std::optional<TapToPayEffect>;

// Login and merchant status (TapToPayLogin.cpp).
Reduced reduce(State&, const Actions::Start&, Environment&);
Reduced reduce(State&, const Actions::PerformLogin&, Environment&);
Reduced reduce(State&, const Actions::ReceiveLoginPreDelay&, Environment&);
Reduced reduce(State&, const Actions::ReceiveLoginPostDelay&, Environment&);
Reduced reduce(State&, const Actions::FetchStatus&, Environment&);
Reduced reduce(State&, const Actions::ReceiveStatus&, Environment&);

// Onboarding, processor set-up and reader preparation (TapToPayProcessor.cpp).
Reduced reduce(State&, const Actions::CardEducation&, Environment&);
Reduced reduce(State&, const Actions::PhoneEducation&, Environment&);
Reduced reduce(State&, const Actions::FirstTimeSetup&, Environment&);
Reduced reduce(State&, const Actions::SetupProcessor&, Environment&);
Reduced reduce(State&, const Actions::ReceiveProcessor&, Environment&);
Reduced reduce(State&, const Actions::PrepareTapToPay&, Environment&);
Reduced reduce(State&, const Actions::ReceiveTapToPayPreparationEvent&, Environment&);
Reduced reduce(State&, const Actions::ReaderReady&, Environment&);
Reduced reduce(State&, const Actions::FirstTimeReaderReady&, Environment&);
Reduced reduce(State&, const Actions::LoadingFinished&, Environment&);

// Navigation and closing (TapToPayNavigation.cpp).
Reduced reduce(State&, const Actions::CloseTapToPay&, Environment&);
Reduced reduce(State&, const Actions::SynchronizeNavigation&, Environment&);
Reduced reduce(State&, const Actions::OpenURL&, Environment&);
Reduced reduce(State&, const Actions::ShowSupport&, Environment&);

// The charge: amount, tip, tax and its start (TapToPayCharge.cpp).
Reduced reduce(State&, const Actions::PaymentAmountInput&, Environment&);
Reduced reduce(State&, const Actions::CustomTipAmountInput&, Environment&);
Reduced reduce(State&, const Actions::SetTipAmount&, Environment&);
Reduced reduce(State&, const Actions::ShowTips&, Environment&);
Reduced reduce(State&, const Actions::CalculateSalesTax&, Environment&);
Reduced reduce(State&, const Actions::EnableSalesTaxForThisTransaction&, Environment&);
Reduced reduce(State&, const Actions::SetTransactionType&, Environment&);
Reduced reduce(State&, const Actions::StartTransaction&, Environment&);
Reduced reduce(State&, const Actions::StartTapToPayTransaction&, Environment&);
Reduced reduce(State&, const Actions::StartManualCardEntryTransaction&, Environment&);

// The sale, its outcome and the manual card entry (TapToPaySale.cpp).
Reduced reduce(State&, const Actions::PerformSaleComplete&, Environment&);
Reduced reduce(State&, const Actions::TransactionComplete&, Environment&);
Reduced reduce(State&, const Actions::ReceiveKeptSaleSync&, Environment&);
Reduced reduce(State&, const Actions::TransactionDeclined&, Environment&);
Reduced reduce(State&, const Actions::ShowTransactionDeclined&, Environment&);
Reduced reduce(State&, const Actions::ResetPaymentState&, Environment&);
Reduced reduce(State&, const Actions::RetryTransaction&, Environment&);
Reduced reduce(State&, const Actions::ShowCancellationSupport&, Environment&);
Reduced reduce(State&, const Actions::CancellationSupportTryAgain&, Environment&);
Reduced reduce(State&, const Actions::CancellationSupportOpenManualCardEntry&, Environment&);
Reduced reduce(State&, const Actions::StartManualCardEntry&, Environment&);
Reduced reduce(State&, const Actions::StartManualCardProcessor&, Environment&);
Reduced reduce(State&, const Actions::ManualCardEntryFailed&, Environment&);
Reduced reduce(State&, const Actions::SetCardRef&, Environment&);
Reduced reduce(State&, const Actions::SetKountSessionID&, Environment&);
Reduced reduce(State&, const Actions::ManualCardChallengeFinished&, Environment&);
Reduced reduce(State&, const Actions::TipsAlertShown&, Environment&);
Reduced reduce(State&, const Actions::StartProcessorTransaction&, Environment&);
Reduced reduce(State&, const Actions::TapToPayEvent&, Environment&);
Reduced reduce(State&, const Actions::TapToPayFailed&, Environment&);
Reduced reduce(State&, const Actions::TapToPayComplete&, Environment&);

// Transactions, the postsale screen and the merchant settings (TapToPayTransactions.cpp).
Reduced reduce(State&, const Actions::ShowTransactions&, Environment&);
Reduced reduce(State&, const Actions::FetchTransactions&, Environment&);
Reduced reduce(State&, const Actions::ReceiveTransactionsResponse&, Environment&);
Reduced reduce(State&, const Actions::SelectTransaction&, Environment&);
Reduced reduce(State&, const Actions::TransactionDetails&, Environment&);
Reduced reduce(State&, const Actions::Postsale&, Environment&);
Reduced reduce(State&, const Actions::ShowSettings&, Environment&);
Reduced reduce(State&, const Actions::EnableTips&, Environment&);
Reduced reduce(State&, const Actions::EnableSalesTax&, Environment&);
Reduced reduce(State&, const Actions::SetTaxRate&, Environment&);
Reduced reduce(State&, const Actions::ReceiveSettingsUpdate&, Environment&);

// Shared by the topics.
namespace Reduce {

// A refused session (not authorized, forbidden) closes the flow with the matching reason.
Reduced closeOnRefusal(const APIError& error);
void assignLoading(State& state, InitialLoad<Action>::LoadingState loading);
void assignFinished(State& state);
// The seconds left of the minimum loading time since the current login began.
double remainingLoadingTime(const State& state, const Environment& environment, double minimum);

} // namespace Reduce

} // namespace QM::Architecture::TapToPay
