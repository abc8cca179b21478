#include "API/Models/ModelReading.h"
#include "Architecture/ManualCardEntry/ManualCardEntryEffects.h"
#include "Architecture/Namespace.h"
#include "Architecture/TapToPay/TapToPayReduce.h"

namespace QM::Architecture::TapToPay {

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

Reduced logFailure(const APIError& error) {
    return Effects::log(QStringLiteral("*** ") + error.description() + QLatin1Char(')'), Log::Severity::error);
}

// The backend has recorded this sale: it is no longer kept for a sync.
void forgetSynced(State& state, const Transaction& transaction) {
    state.unsyncedSales.removeIf([&](const ProcessorSale& sale) { return sale.uuid == transaction.uuid; });
}

// This charge's approved sale while the backend has not recorded it; an older kept sale never counts.
const ProcessorSale* unrecordedSale(const State& state) {
    if (!state.chargeAttempt || !state.chargeAttempt->approvedSale) return nullptr;
    for (const auto& sale : state.unsyncedSales)
        if (sale.uuid == *state.chargeAttempt->approvedSale) return &sale;
    return nullptr;
}

// What the failure card of this charge says. On the Tap to Pay road the card is charged by the
// processor (the backend only creates and records the sale); on the keyed road by the backend.
Postsale::State::Failure failureOf(const State& state, const APIError& error) {
    using Failure = Postsale::State::Failure;
    if (unrecordedSale(state)) return Failure::approvedButUnrecorded;
    if (!state.chargeAttempt) return Failure::failed;
    const bool fromTheCharge = state.chargeAttempt->type == TransactionType::manualCardEntry || error.processorError();
    return fromTheCharge && error.isOutcomeUnknown() ? Failure::outcomeUnknown : Failure::failed;
}

// The card the merchant typed, its reference and its session: after a keyed charge whose outcome
// is unknown nothing may charge them again without the card form.
void forgetKeyedCard(State& state) {
    state.cardRef.reset();
    state.kountSessionID.reset();
    state.manualCardEntryDetails.reset();
}

// A keyed charge that the backend answered with an unpaid payment: the card form with the
// declined sheet, as for a keyed charge that failed.
Reduced showKeyedDecline(State& state, const Transaction& transaction) {
    state.isTransactionLoading = false;
    state.isShowingTransactionDeclined = true;
    // The declined sheet speaks of this charge, not of an earlier decline or failure.
    state.responseCode.reset();
    state.manualCardEntryError.reset();
    state.navigation = chargeStack(state, {Kind::manualCardEntry});
    return Effects::log(QStringLiteral("*** Direct payment not paid: ") + Transaction::rawValue(transaction.status),
                        Log::Severity::error);
}

// A keyed charge that the backend answered with a status the kit does not know: it may have
// been paid, so it is neither a success nor a decline that invites the same card again.
Reduced showKeyedOutcomeUnknown(State& state, const Transaction& transaction) {
    forgetKeyedCard(state);
    state.postsaleState = Postsale::State{std::nullopt, Postsale::State::Failure::outcomeUnknown};
    state.isTransactionLoading = false;
    state.navigation =
        Navigation::navigate({Config::of(Kind::presale), Config::of(Kind::tapToPay), Config::postsale(false)});
    return Effects::log(QStringLiteral("*** Direct payment status unknown: uuid ") +
                            ModelReading::canonicalUuid(transaction.uuid),
                        Log::Severity::error);
}

} // namespace

Reduced reduce(State& state, const Actions::PerformSaleComplete& action, Environment& environment) {
    state.isSaleInProgress = false;
    const auto& result = action.result;
    if (result.isSuccess()) {
        state.unsyncedSales.append(result.value());
        state.chargeAttempt = ChargeAttempt{TransactionType::tapToPay, result.value().uuid};
        return Effects::syncSale(environment, result);
    }
    const auto& error = result.error();
    auto logged = logFailure(error);
    if (const auto* processor = error.processorError()) {
        if (const auto* code = processor->declinedResponseCode()) {
            return TapToPayEffect::merge(logged, TapToPayEffect::send(Actions::TransactionDeclined{*code}));
        }
    } else if (auto close = Reduce::closeOnRefusal(error)) {
        return TapToPayEffect::merge(logged, close);
    }
    return TapToPayEffect::merge(
        TapToPayEffect::merge(logged, QM_TRACK_INTERNAL_ERROR(environment, AnalyticsError::from(error))),
        Effects::syncSale(environment, result));
}

Reduced reduce(State& state, const Actions::TransactionComplete& action, Environment& environment) {
    state.isSaleInProgress = false;
    const auto& result = action.result;
    Reduced reported;
    if (!result.isSuccess()) {
        const auto& error = result.error();
        auto logged = logFailure(error);
        if (auto close = Reduce::closeOnRefusal(error)) return TapToPayEffect::merge(logged, close);
        if (const auto* processor = error.processorError(); processor && processor->isReadCancelled()) {
            return TapToPayEffect::merge(logged, TapToPayEffect::send(Actions::ShowCancellationSupport{}));
        }
        reported = TapToPayEffect::merge(logged, QM_TRACK_INTERNAL_ERROR(environment, AnalyticsError::from(error)));
    }
    const bool keyed = state.chargeAttempt && state.chargeAttempt->type == TransactionType::manualCardEntry;
    if (result.isSuccess() && keyed) {
        switch (Transaction::payment(result.value().status)) {
        case Transaction::Payment::paid: break;
        case Transaction::Payment::unpaid: return showKeyedDecline(state, result.value());
        case Transaction::Payment::unknown: return showKeyedOutcomeUnknown(state, result.value());
        }
    }
    Postsale::State postsale;
    if (result.isSuccess()) {
        postsale.details = TransactionDetails::State(TransactionDetails::Source::postsale, result.value());
        forgetSynced(state, result.value());
    } else {
        postsale.failure = failureOf(state, result.error());
        if (keyed && postsale.failure == Postsale::State::Failure::outcomeUnknown) forgetKeyedCard(state);
    }
    state.postsaleState = std::move(postsale);
    state.isTransactionLoading = false;
    state.navigation = Navigation::navigate(
        {Config::of(Kind::presale), Config::of(Kind::tapToPay), Config::postsale(result.isSuccess())});
    return reported;
}

Reduced reduce(State& state, const Actions::ReceiveKeptSaleSync& action, Environment&) {
    if (!action.result.isSuccess()) return logFailure(action.result.error());
    forgetSynced(state, action.result.value());
    return std::nullopt;
}

Reduced reduce(State& state, const Actions::TransactionDeclined& action, Environment&) {
    state.responseCode = action.code;
    state.isShowingTransactionDeclined = true;
    state.navigation = Navigation::navigate({Kind::presale});
    return std::nullopt;
}

Reduced reduce(State& state, const Actions::ShowTransactionDeclined& action, Environment&) {
    state.isShowingTransactionDeclined = action.isShowing;
    return std::nullopt;
}

Reduced reduce(State& state, const Actions::ResetPaymentState& action, Environment&) {
    if (action.navigateBackToPresale) state.navigation = Navigation::navigate({Kind::presale});
    // Kept sales outlive the reset: they are still synced before the next charge.
    if (action.resetAmount) state.paymentAmountInput = PaymentAmount::empty();
    state.customTipAmountInput = PaymentAmount::empty();
    state.tipAmount.reset();
    state.salesTaxAmount.reset();
    state.postsaleState.reset();
    state.cardRef.reset();
    state.kountSessionID.reset();
    state.manualCardEntryDetails.reset();
    state.manualCardEntryError.reset();
    return TapToPayEffect::send(Actions::CalculateSalesTax{});
}

Reduced reduce(State& state, const Actions::RetryTransaction&, Environment& environment) {
    const auto failure = state.postsaleState ? state.postsaleState->failure : Postsale::State::Failure::failed;
    const ProcessorSale* unrecorded = unrecordedSale(state);
    if (failure == Postsale::State::Failure::approvedButUnrecorded && unrecorded) {
        // Only the backend's record of this charge failed: sync the same sale again, never charge twice.
        state.navigation = Navigation::navigate({Kind::presale, Kind::tapToPay});
        return Effects::syncSale(environment, Result<ProcessorSale, APIError>::success(*unrecorded));
    }
    if (failure == Postsale::State::Failure::outcomeUnknown) {
        // The card may have been charged: the merchant sees the payments before charging again,
        // and the charge screen behind them starts from nothing, so one tap cannot charge it twice.
        state.navigation = Navigation::navigate({Kind::presale, Kind::transactions});
        return TapToPayEffect::merge(TapToPayEffect::send(Actions::ResetPaymentState{false, true}),
                                     TapToPayEffect::send(Actions::FetchTransactions{}));
    }
    state.navigation = Navigation::navigate({Kind::presale});
    return std::nullopt;
}

Reduced reduce(State& state, const Actions::ShowCancellationSupport&, Environment&) {
    state.navigation = chargeStack(state, {Kind::cancellationSupport});
    return std::nullopt;
}

Reduced reduce(State&, const Actions::CancellationSupportTryAgain&, Environment&) {
    return TapToPayEffect::send(Actions::StartTransaction{});
}

Reduced reduce(State&, const Actions::CancellationSupportOpenManualCardEntry&, Environment&) {
    return TapToPayEffect::send(Actions::StartManualCardEntry{});
}

Reduced reduce(State& state, const Actions::StartManualCardEntry&, Environment&) {
    state.navigation = chargeStack(state, {Kind::manualCardEntry});
    return std::nullopt;
}

Reduced reduce(State& state, const Actions::StartManualCardProcessor& action, Environment& environment) {
    state.manualCardEntryDetails = action.details;
    state.manualCardEntryMode = environment.api.mode();
    state.navigation = chargeStack(state, {Kind::manualCardEntry, Kind::manualCardProcessor});
    return std::nullopt;
}

Reduced reduce(State& state, const Actions::ManualCardEntryFailed& action, Environment& environment) {
    // The challenge's time-out or failure after the close: the flow is gone from the merchant's sight.
    if (state.isClosed) return TapToPayEffect::cancel(ManualCardEntry::Effects::processingID());
    state.manualCardEntryError = action.error;
    state.isShowingTransactionDeclined = true;
    // The declined sheet shows this failure, not an earlier decline.
    state.responseCode.reset();
    state.navigation = chargeStack(state, {Kind::manualCardEntry});
    // A late answer of the card reference or the device data must not start the charge now.
    return TapToPayEffect::merge(TapToPayEffect::cancel(ManualCardEntry::Effects::processingID()),
                                 Effects::track(environment, AnalyticsEvents::ManualCardEntryErrorEvent{action.error}));
}

Reduced reduce(State& state, const Actions::SetCardRef& action, Environment&) {
    state.cardRef = action.cardRef;
    return std::nullopt;
}

Reduced reduce(State& state, const Actions::SetKountSessionID& action, Environment&) {
    state.kountSessionID = action.sessionID;
    return std::nullopt;
}

Reduced reduce(State& state, const Actions::ManualCardChallengeFinished& action, Environment& environment) {
    if (state.isClosed)
        return Effects::print({QStringLiteral("*** Challenge finished after the flow closed, cardRef not asked for")});
    const auto settings = state.manualCardEntrySettings();
    if (!state.manualCardEntryMode || !settings || !state.manualCardEntryDetails) {
        return TapToPayEffect::merge(
            TapToPayEffect::send(Actions::ManualCardEntryFailed{
                ManualCardEntryError::of(ManualCardEntryError::Kind::missingSettingsOrDetails)}),
            Effects::print(
                {QStringLiteral("*** no manualCardEntrySettings in useTurnstileTokenToContactCardRefEndpoint(_:)")}));
    }
    return ManualCardEntry::Effects::process(environment.manualCardEntry, environment.saleRecorder,
                                             *state.manualCardEntryMode, *settings, *state.manualCardEntryDetails,
                                             action.token);
}

// Declared for the card-read screens; nothing sends them.
Reduced reduce(State&, const Actions::StartProcessorTransaction&, Environment&) { return std::nullopt; }
Reduced reduce(State&, const Actions::TapToPayEvent&, Environment&) { return std::nullopt; }
Reduced reduce(State&, const Actions::TapToPayFailed&, Environment&) { return std::nullopt; }
Reduced reduce(State&, const Actions::TapToPayComplete&, Environment&) { return std::nullopt; }

} // namespace QM::Architecture::TapToPay
