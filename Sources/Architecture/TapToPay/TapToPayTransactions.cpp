/*
 * Reducers for the flow's payment list, one opened payment's details, the postsale sheet's
 * hand-offs and the merchant's tip and sales-tax settings. A list fetch or a settings change
 * starts a backend effect, and its answer comes back as a Receive action that is handled here.
 * updateSettings builds a full settings object from the settings in the stored login plus the
 * state's current tip, tax and rate values. It writes that object into the stored login before
 * sending it, so each later change starts from the earlier ones. isSavingSettings is set while a
 * change is in flight and cleared by its answer, which also sets or clears settingsSaveError.
 */
#include "Architecture/Namespace.h"
#include "Architecture/TapToPay/TapToPayReduce.h"
#include "Core/Overloaded.h"

namespace QM::Architecture::TapToPay {

namespace {

using Kind = Navigation::Configuration::Kind;

// Works on a copy of the login's status and sets the settings only when that status is the Success
// case; any other case comes back unchanged.
LoginResponse::LoginStatus withSettings(const LoginResponse& login, const LoginSettings& settings) {
    LoginResponse::LoginStatus status = login.status;
    if (auto* success = std::get_if<LoginResponse::LoginStatus::Success>(&status.value)) success->settings = settings;
    return status;
}

// Puts the settings into the stored login, keeping its loading state as it is.
void storeSettings(State& state, const LoginSettings& settings) {
    // Expects the login state to be Loaded; std::get throws std::bad_variant_access for any other
    // kind.
    auto& loaded = std::get<Loaded<LoginResponse, APIError>>(state.loginState.kind);
    // Each loaded case gets the new settings: the value, a failed load's previous value and a
    // refresh's current value. Whichever case holds, the kept login then matches what was sent.
    std::visit(overloaded{
                   [&](typename Loaded<LoginResponse, APIError>::Value& v) {
                       v.value.status = withSettings(v.value, settings);
                   },
                   [&](typename Loaded<LoginResponse, APIError>::Failed& f) {
                       f.previousValue.status = withSettings(f.previousValue, settings);
                   },
                   [&](typename Loaded<LoginResponse, APIError>::Refreshing& r) {
                       r.currentValue.status = withSettings(r.currentValue, settings);
                   },
               },
               loaded.kind);
}

// Sends the merchant's settings as the state has them now. Each change is built on the
// earlier ones, and the stored login keeps them, so no change undoes another.
Reduced updateSettings(State& state, Environment& environment) {
    // Without a stored login, or with a status that carries no settings, nothing is stored or
    // sent, though the caller has already changed its flag.
    const auto login = state.loginState.value();
    const auto current = login ? login->status.settings() : std::nullopt;
    if (!current) return std::nullopt;
    LoginSettings settings = *current;
    settings.tipSettings.isEnabled = state.isTipsEnabled;
    settings.salesTaxSettings.salesTaxEnabled = state.isSalesTaxEnabled;
    // The state keeps the rate as a fraction and the backend gets a percentage: 0.06 becomes 6.
    settings.salesTaxSettings.salesTaxRate = state.taxRate * Decimal(100);
    // Stored before sending, so a quick second toggle reads these settings and keeps the first
    // change.
    storeSettings(state, settings);
    state.isSavingSettings = true;
    return Effects::updateSettings(environment, std::move(settings));
}

} // namespace

// The fetch is sent as its own action, so it passes through the FetchTransactions reducer and its
// loading state.
Reduced reduce(State& state, const Actions::ShowTransactions&, Environment&) {
    state.navigation = Navigation::navigate({Kind::presale, Kind::transactions});
    return TapToPayEffect::send(Actions::FetchTransactions{});
}

Reduced reduce(State& state, const Actions::FetchTransactions&, Environment& environment) {
    state.transactionsState.startLoading();
    return Effects::fetchTransactions(environment);
}

Reduced reduce(State& state, const Actions::ReceiveTransactionsResponse& action, Environment& environment) {
    Reduced reported;
    // Every failure is logged. If closeOnRefusal yields an effect, the log and the close are
    // returned at once and the list state is left as it was.
    if (!action.result.isSuccess()) {
        const auto& error = action.result.error();
        auto logged = Effects::log(QStringLiteral("*** ") + error.description(), Log::Severity::error);
        if (auto close = Reduce::closeOnRefusal(error)) return TapToPayEffect::merge(logged, close);
        reported = TapToPayEffect::merge(logged, QM_TRACK_INTERNAL_ERROR(environment, AnalyticsError::from(error)));
    }
    // Reached on success and on failures that do not close the flow, so the list shows either the
    // payments or the error.
    state.transactionsState.finish(action.result);
    return reported;
}

Reduced reduce(State& state, const Actions::SelectTransaction& action, Environment&) {
    // The transactionDetails source lets the receipt input send more than one receipt.
    state.selectedTransaction = ::QM::Architecture::TransactionDetails::State(
        ::QM::Architecture::TransactionDetails::Source::transactionDetails, action.transaction);
    state.navigation = Navigation::navigate({Kind::presale, Kind::transactions, Kind::transactionDetails});
    return std::nullopt;
}

// The details' own reducer has already run on the selected payment (see reducer()).
Reduced reduce(State& state, const Actions::TransactionDetails& action, Environment&) {
    // Only OnDisappear clears the selection; the other details actions have already changed it
    // through the details reducer.
    if (std::holds_alternative<::QM::Architecture::TransactionDetails::Actions::OnDisappear>(action.action)) {
        state.selectedTransaction.reset();
    }
    return std::nullopt;
}

Reduced reduce(State&, const Actions::Postsale& action, Environment&) {
    // A postsale retry becomes the flow's own RetryTransaction. Any other postsale action is taken
    // to wrap a details action, and std::get throws if it does not.
    if (std::holds_alternative<::QM::Architecture::Postsale::Actions::RetryTransaction>(action.action)) {
        return TapToPayEffect::send(Actions::RetryTransaction{});
    }
    const auto& details = std::get<::QM::Architecture::Postsale::Actions::TransactionDetails>(action.action);
    if (std::holds_alternative<::QM::Architecture::TransactionDetails::Actions::Done>(details.action)) {
        // Done on the postsale details sends ResetPaymentState with both of its flags set.
        return TapToPayEffect::send(Actions::ResetPaymentState{true, true});
    }
    return std::nullopt;
}

Reduced reduce(State& state, const Actions::ShowSettings&, Environment&) {
    state.navigation = Navigation::navigate({Kind::presale, Kind::settings});
    return std::nullopt;
}

Reduced reduce(State& state, const Actions::EnableTips& action, Environment& environment) {
    state.isTipsEnabled = action.isEnabled;
    return updateSettings(state, environment);
}

Reduced reduce(State& state, const Actions::EnableSalesTax& action, Environment& environment) {
    state.isSalesTaxEnabled = action.isEnabled;
    // A store-wide tax change drops this transaction's own sales-tax choice; the tax is then
    // recalculated after the settings effect is built.
    state.isSalesTaxEnabledForThisTransaction = false;
    return TapToPayEffect::merge(updateSettings(state, environment),
                                 TapToPayEffect::send(Actions::CalculateSalesTax{}));
}

Reduced reduce(State& state, const Actions::SetTaxRate& action, Environment& environment) {
    state.taxRate = action.rate;
    return TapToPayEffect::merge(updateSettings(state, environment),
                                 TapToPayEffect::send(Actions::CalculateSalesTax{}));
}

// The settings stay as the merchant set them either way; a failure is kept for the settings
// screen until a later change reaches the backend.
Reduced reduce(State& state, const Actions::ReceiveSettingsUpdate& action, Environment&) {
    state.isSavingSettings = false;
    // isSavingSettings is cleared either way; a success clears the error kept from an earlier
    // failure.
    if (action.result.isSuccess()) state.settingsSaveError.reset();
    else state.settingsSaveError = action.result.error();
    return std::nullopt;
}

} // namespace QM::Architecture::TapToPay
