#pragma once

#include <memory>
#include <optional>

#include <QDateTime>
#include <QList>
#include <QString>

#include <Quillmark/Mode.h>

#include "API/APIError.h"
#include "API/Models/LoginResponse.h"
#include "API/Models/Status.h"
#include "API/Models/Transaction.h"
#include "API/Processor/ProcessorResponseCode.h"
#include "API/Processor/ProcessorSale.h"
#include "Architecture/ManualCardEntry/ManualCardEntryError.h"
#include "Architecture/ManualCardEntry/ManualCardEntrySettings.h"
#include "Architecture/ManualCardEntry/ManualCardExpandedProcessingDetails.h"
#include "Architecture/Navigation/Navigation.h"
#include "Architecture/PaymentAmount/PaymentAmount.h"
#include "Architecture/Postsale/PostsaleState.h"
#include "Architecture/TapToPay/ChargeAttempt.h"
#include "Architecture/TapToPay/TapToPayAction.h"
#include "Architecture/TapToPay/TransactionSetup.h"
#include "Architecture/TransactionDetails/TransactionDetailsState.h"
#include "Core/Decimal.h"
#include "Core/Loadable.h"
#include <Quillmark/Result.h>
#include "Architecture/Namespace.h"
#include "ProximityReader/PaymentSession/ReadError.h"

namespace QM::Architecture::TapToPay {

// Everything the flow's screens show and its reducers decide on.
struct State {
    Navigation navigation = Navigation::navigate({Navigation::Configuration::Kind::start});
    InitialLoad<Action> initialLoad;
    Loadable<Status, APIError> statusState;
    Loadable<LoginResponse, APIError> loginState;
    PaymentAmount paymentAmountInput;
    PaymentAmount customTipAmountInput;
    std::optional<ReadError> tapToPayError;
    std::optional<ProcessorResponseCode> responseCode;
    bool isShowingTransactionDeclined = false;
    bool isTipsEnabled = false;
    bool isTransactionLoading = false;
    // A card sale is running: a second start (a double tap on Charge) must not charge again.
    bool isSaleInProgress = false;
    std::optional<Postsale::State> postsaleState;
    std::optional<Result<Transaction, APIError>> transactionResult;
    Loadable<QList<Transaction>, APIError> transactionsState;
    std::optional<TransactionDetails::State> selectedTransaction;
    std::optional<Decimal> tipAmount;
    std::optional<Decimal> salesTaxAmount;
    Decimal taxRate = Decimal::literal("0.06");
    bool isSalesTaxEnabled = true;
    bool isSalesTaxEnabledForThisTransaction = false;
    // A settings change is on its way to the backend.
    bool isSavingSettings = false;
    // Why the last settings change did not reach the backend, until a later one does.
    std::optional<APIError> settingsSaveError;
    QDateTime loadStart = distantPast();
    std::optional<Mode> manualCardEntryMode;
    std::optional<ManualCardExpandedProcessingDetails> manualCardEntryDetails;
    std::optional<ManualCardEntryError> manualCardEntryError;
    std::optional<QString> cardRef;
    std::optional<QString> kountSessionID;
    // The once-per-installation tipping notice, read from the defaults when the flow starts.
    bool hasShownTipsAlert = false;
    TransactionType transactionType = TransactionType::tapToPay;
    // Approved card sales that the backend has not recorded yet, oldest first. Each is synced
    // again on its own (Try Again, or before the next charge), never by charging the card again
    // and never in place of a new charge.
    QList<ProcessorSale> unsyncedSales;
    std::optional<ChargeAttempt> chargeAttempt;
    // Whether this device finished the reader's first-time set-up, as the entry read it from the
    // defaults; kept here so the login's outcome is decided from the state alone.
    bool isPreviouslyOnboarded = false;
    // Polls of a waiting or enrolment screen that failed in a row; each one waits longer for the next.
    int failedPolls = 0;
    // The flow's close came: what its keyed charge's steps bring from then on starts nothing.
    bool isClosed = false;

    // The state the flow starts with: the loading screen for a returning user, else the start screen.
    static State initial(bool isPreviouslyLaunched);
    static QDateTime distantPast();

    // The manual card entry's settings, from the last successful login of an enabled merchant.
    std::optional<ManualCardEntrySettings> manualCardEntrySettings() const;
    // The enabled status of the stored login, if any.
    std::optional<Status::Enabled> enabledStatus() const;

    friend bool operator==(const State&, const State&) = default;
};

} // namespace QM::Architecture::TapToPay
