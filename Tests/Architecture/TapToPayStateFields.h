/*
 * Specialises the test harness's ActionText and StateFields traits for the Tap to Pay feature, for
 * the test store's failure message. ActionText prints an action through the feature's own
 * description function, and StateFields lists the State as named member pointers the harness can
 * read one by one.
 */
#pragma once

#include "Architecture/TapToPay/TapToPayAction.h"
#include "Architecture/TapToPay/TapToPayState.h"
#include "Harness/StateDiff.h"

using namespace QM::Architecture;

namespace QM::Test {

template <>
struct ActionText<TapToPay::Action> {
    // Delegates to TapToPay::description, so an action prints the same way here as the feature
    // describes it.
    static QString of(const TapToPay::Action& action) { return TapToPay::description(action); }
};

// The Tap to Pay state field by field, for the test store's failure message.
template <>
struct StateFields<TapToPay::State> {
    using S = TapToPay::State;
    // Each entry pairs the name printed for a field with a pointer to the State member it reads.
    // The names match the member names, so a message reads like the struct. The tuple is the whole
    // list this specialisation offers, so a State member missing from it is not among the fields
    // it names, and a member added to State has to be added here too.
    static auto list() {
        return std::tuple{field("navigation", &S::navigation),
                          field("initialLoad", &S::initialLoad),
                          field("statusState", &S::statusState),
                          field("loginState", &S::loginState),
                          field("paymentAmountInput", &S::paymentAmountInput),
                          field("customTipAmountInput", &S::customTipAmountInput),
                          field("tapToPayError", &S::tapToPayError),
                          field("responseCode", &S::responseCode),
                          field("isShowingTransactionDeclined", &S::isShowingTransactionDeclined),
                          field("isTipsEnabled", &S::isTipsEnabled),
                          field("isTransactionLoading", &S::isTransactionLoading),
                          field("isSaleInProgress", &S::isSaleInProgress),
                          field("postsaleState", &S::postsaleState),
                          field("transactionResult", &S::transactionResult),
                          field("transactionsState", &S::transactionsState),
                          field("selectedTransaction", &S::selectedTransaction),
                          field("tipAmount", &S::tipAmount),
                          field("salesTaxAmount", &S::salesTaxAmount),
                          field("taxRate", &S::taxRate),
                          field("isSalesTaxEnabled", &S::isSalesTaxEnabled),
                          field("isSalesTaxEnabledForThisTransaction", &S::isSalesTaxEnabledForThisTransaction),
                          field("isSavingSettings", &S::isSavingSettings),
                          field("settingsSaveError", &S::settingsSaveError),
                          field("loadStart", &S::loadStart),
                          field("manualCardEntryMode", &S::manualCardEntryMode),
                          field("manualCardEntryDetails", &S::manualCardEntryDetails),
                          field("manualCardEntryError", &S::manualCardEntryError),
                          field("cardRef", &S::cardRef),
                          field("kountSessionID", &S::kountSessionID),
                          field("hasShownTipsAlert", &S::hasShownTipsAlert),
                          field("transactionType", &S::transactionType),
                          field("unsyncedSales", &S::unsyncedSales),
                          field("chargeAttempt", &S::chargeAttempt),
                          field("isPreviouslyOnboarded", &S::isPreviouslyOnboarded),
                          field("failedPolls", &S::failedPolls),
                          field("isClosed", &S::isClosed)};
    }
};

} // namespace QM::Test
