#include "Architecture/Analytics/Analytics.h"
#include "Architecture/TapToPay/TapToPayReducerParts.h"
#include "Core/Log.h"
#include "Core/Overloaded.h"

namespace QM::TapToPay {

namespace {

using Kind = Navigation::Configuration::Kind;
using Config = Navigation::Configuration;

// The charge screen, with the tips screen under the next one when tips are on.
Navigation chargeStack(const State& state, std::initializer_list<Kind> top) {
    Navigation::Stack stack{Config::of(Kind::presale)};
    if (state.isTipsEnabled) stack.push_back(Config::of(Kind::tips));
    for (auto kind : top) stack.push_back(Config::of(kind));
    return Navigation::navigate(std::move(stack));
}

void logFailure(const APIError& error) {
    Log::shared().log(QStringLiteral("*** ") + error.description() + QLatin1Char(')'), Log::Severity::error);
}

std::optional<TapToPayEffect> performSaleComplete(State& state, const Result<ProcessorSale, APIError>& result,
                                                  Environment& environment) {
    if (result.isSuccess()) {
        state.unsyncedSales.append(result.value());
        return Effects::syncSale(environment, result);
    }
    const auto& error = result.error();
    logFailure(error);
    if (const auto* processor = error.processorError()) {
        if (const auto* code = processor->declinedResponseCode()) {
            return TapToPayEffect::send(Actions::TransactionDeclined{*code});
        }
    } else if (error.kind() == APIError::Kind::forbidden) {
        return TapToPayEffect::send(Actions::CloseTapToPay{DismissalReason::forbidden});
    } else if (error.kind() == APIError::Kind::notAuthorized) {
        return TapToPayEffect::send(Actions::CloseTapToPay{DismissalReason::notAuthorized});
    }
    QM_TRACK_INTERNAL_ERROR(AnalyticsError::from(error));
    return Effects::syncSale(environment, result);
}

// The backend has recorded this sale: it is no longer kept for a sync.
void forgetSynced(State& state, const Transaction& transaction) {
    state.unsyncedSales.removeIf([&](const ProcessorSale& sale) { return sale.uuid == transaction.uuid; });
}

std::optional<TapToPayEffect> transactionComplete(State& state, const Result<Transaction, APIError>& result) {
    if (!result.isSuccess()) {
        const auto& error = result.error();
        logFailure(error);
        if (error.kind() == APIError::Kind::forbidden) {
            return TapToPayEffect::send(Actions::CloseTapToPay{DismissalReason::forbidden});
        }
        if (error.kind() == APIError::Kind::notAuthorized) {
            return TapToPayEffect::send(Actions::CloseTapToPay{DismissalReason::notAuthorized});
        }
        if (const auto* processor = error.processorError(); processor && processor->isReadCancelled()) {
            return TapToPayEffect::send(Actions::ShowCancellationSupport{});
        }
        QM_TRACK_INTERNAL_ERROR(AnalyticsError::from(error));
    }
    Postsale::State postsale;
    if (result.isSuccess()) {
        postsale.details = TransactionDetails::State(TransactionDetails::Source::postsale, result.value());
        forgetSynced(state, result.value());
    }
    state.postsaleState = std::move(postsale);
    state.isTransactionLoading = false;
    state.navigation = Navigation::navigate(
        {Config::of(Kind::presale), Config::of(Kind::tapToPay), Config::postsale(result.isSuccess())});
    return std::nullopt;
}

void resetPaymentState(State& state, const Actions::ResetPaymentState& reset) {
    if (reset.navigateBackToPresale) state.navigation = Navigation::navigate({Kind::presale});
    // Kept sales outlive the reset: they are still synced before the next charge.
    if (reset.resetAmount) state.paymentAmountInput = PaymentAmount::empty();
    state.customTipAmountInput = PaymentAmount::empty();
    state.tipAmount.reset();
    state.salesTaxAmount.reset();
    state.postsaleState.reset();
    state.cardRef.reset();
    state.kountSessionID.reset();
    state.manualCardEntryDetails.reset();
    state.manualCardEntryError.reset();
}

} // namespace

namespace Parts {

Handled reduceSale(State& state, const Action& action, Environment& environment) {
    using namespace Actions;
    return std::visit(
        overloaded{
            [&](const PerformSaleComplete& a) -> Handled {
                state.isSaleInProgress = false;
                return performSaleComplete(state, a.result, environment);
            },
            [&](const TransactionComplete& a) -> Handled {
                state.isSaleInProgress = false;
                return transactionComplete(state, a.result);
            },
            [&](const ReceiveKeptSaleSync& a) -> Handled {
                if (a.result.isSuccess()) forgetSynced(state, a.result.value());
                else logFailure(a.result.error());
                return std::optional<TapToPayEffect>();
            },
            [&](const TransactionDeclined& a) -> Handled {
                state.responseCode = a.code;
                state.isShowingTransactionDeclined = true;
                state.navigation = Navigation::navigate({Kind::presale});
                return std::optional<TapToPayEffect>();
            },
            [&](const ShowTransactionDeclined& a) -> Handled {
                state.isShowingTransactionDeclined = a.isShowing;
                return std::optional<TapToPayEffect>();
            },
            [&](const ResetPaymentState& a) -> Handled {
                resetPaymentState(state, a);
                return TapToPayEffect::send(CalculateSalesTax{});
            },
            [&](const RetryTransaction&) -> Handled {
                if (!state.unsyncedSales.isEmpty()) {
                    // Only the backend's record failed: sync the same sale again, never charge twice.
                    state.navigation = Navigation::navigate({Kind::presale, Kind::tapToPay});
                    return Effects::syncSale(environment,
                                             Result<ProcessorSale, APIError>::success(state.unsyncedSales.last()));
                }
                state.navigation = Navigation::navigate({Kind::presale});
                return std::optional<TapToPayEffect>();
            },
            [&](const ShowCancellationSupport&) -> Handled {
                state.navigation = chargeStack(state, {Kind::cancellationSupport});
                return std::optional<TapToPayEffect>();
            },
            [&](const CancellationSupportTryAgain&) -> Handled { return TapToPayEffect::send(StartTransaction{}); },
            [&](const CancellationSupportOpenManualCardEntry&) -> Handled {
                return TapToPayEffect::send(StartManualCardEntry{});
            },
            [&](const StartManualCardEntry&) -> Handled {
                state.navigation = chargeStack(state, {Kind::manualCardEntry});
                return std::optional<TapToPayEffect>();
            },
            [&](const StartManualCardProcessor& a) -> Handled {
                state.manualCardEntryDetails = a.details;
                state.manualCardEntryMode = environment.api->mode();
                state.navigation = chargeStack(state, {Kind::manualCardEntry, Kind::manualCardProcessor});
                return std::optional<TapToPayEffect>();
            },
            [&](const ManualCardEntryFailed& a) -> Handled {
                state.manualCardEntryError = a.error;
                state.isShowingTransactionDeclined = true;
                // The declined sheet shows this failure, not an earlier decline.
                state.responseCode.reset();
                Analytics::shared().track(AnalyticsEvents::ManualCardEntryErrorEvent{a.error});
                state.navigation = chargeStack(state, {Kind::manualCardEntry});
                return std::optional<TapToPayEffect>();
            },
            [&](const SetCardRef& a) -> Handled {
                state.cardRef = a.cardRef;
                return std::optional<TapToPayEffect>();
            },
            [&](const SetKountSessionID& a) -> Handled {
                state.kountSessionID = a.sessionID;
                return std::optional<TapToPayEffect>();
            },
            // Declared for the card-read screens; nothing sends them.
            [](const StartProcessorTransaction&) -> Handled { return std::optional<TapToPayEffect>(); },
            [](const TapToPayEvent&) -> Handled { return std::optional<TapToPayEffect>(); },
            [](const TapToPayFailed&) -> Handled { return std::optional<TapToPayEffect>(); },
            [](const TapToPayComplete&) -> Handled { return std::optional<TapToPayEffect>(); },
            [](const auto&) -> Handled { return std::nullopt; },
        },
        action);
}

} // namespace Parts

} // namespace QM::TapToPay
