#include "Architecture/TapToPay/TapToPayReducerParts.h"
#include "Core/Log.h"
#include "Core/Overloaded.h"

namespace QM::TapToPay {

namespace {

using Kind = Navigation::Configuration::Kind;

LoginResponse::LoginStatus withSettings(const LoginResponse& login, const LoginSettings& settings) {
    LoginResponse::LoginStatus status = login.status;
    if (auto* success = std::get_if<LoginResponse::LoginStatus::Success>(&status.value)) success->settings = settings;
    return status;
}

// Puts the settings into the stored login, keeping its loading state as it is.
void storeSettings(State& state, const LoginSettings& settings) {
    auto& loaded = std::get<Loaded<LoginResponse, APIError>>(state.loginState.kind);
    std::visit(overloaded{
                   [&](typename Loaded<LoginResponse, APIError>::Value& v) { v.value.status = withSettings(v.value, settings); },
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
void updateSettings(State& state, Environment& environment) {
    const auto login = state.loginState.value();
    const auto current = login ? login->status.settings() : std::nullopt;
    if (!current) return;
    LoginSettings settings = *current;
    settings.tipSettings.isEnabled = state.isTipsEnabled;
    settings.salesTaxSettings.salesTaxEnabled = state.isSalesTaxEnabled;
    settings.salesTaxSettings.salesTaxRate = state.taxRate * Decimal(100);
    storeSettings(state, settings);
    environment.settingsUpdater->submit(environment.api, std::move(settings));
}

} // namespace

namespace Parts {

Handled reduceTransactions(State& state, const Action& action, Environment& environment) {
    using namespace Actions;
    return std::visit(
        overloaded{
            [&](const ShowTransactions&) -> Handled {
                state.navigation = Navigation::navigate({Kind::presale, Kind::transactions});
                return TapToPayEffect::send(FetchTransactions{});
            },
            [&](const FetchTransactions&) -> Handled {
                state.transactionsState.startLoading();
                return Effects::fetchTransactions(environment);
            },
            [&](const ReceiveTransactionsResponse& a) -> Handled {
                if (!a.result.isSuccess()) {
                    const auto& error = a.result.error();
                    Log::shared().log(QStringLiteral("*** ") + error.description(), Log::Severity::error);
                    if (error.kind() == APIError::Kind::forbidden) {
                        return TapToPayEffect::send(CloseTapToPay{DismissalReason::forbidden});
                    }
                    if (error.kind() == APIError::Kind::notAuthorized) {
                        return TapToPayEffect::send(CloseTapToPay{DismissalReason::notAuthorized});
                    }
                    QM_TRACK_INTERNAL_ERROR(AnalyticsError::from(error));
                }
                state.transactionsState.finish(a.result);
                return std::optional<TapToPayEffect>();
            },
            [&](const SelectTransaction& a) -> Handled {
                state.selectedTransaction =
                    ::QM::TransactionDetails::State(::QM::TransactionDetails::Source::transactionDetails, a.transaction);
                state.navigation = Navigation::navigate({Kind::presale, Kind::transactions, Kind::transactionDetails});
                return std::optional<TapToPayEffect>();
            },
            [&](const TransactionDetails& a) -> Handled {
                if (std::holds_alternative<::QM::TransactionDetails::Actions::OnDisappear>(a.action)) {
                    state.selectedTransaction.reset();
                }
                return std::optional<TapToPayEffect>();
            },
            [&](const Postsale& a) -> Handled {
                if (std::holds_alternative<::QM::Postsale::Actions::RetryTransaction>(a.action)) {
                    return TapToPayEffect::send(RetryTransaction{});
                }
                const auto& details = std::get<::QM::Postsale::Actions::TransactionDetails>(a.action);
                if (std::holds_alternative<::QM::TransactionDetails::Actions::Done>(details.action)) {
                    return TapToPayEffect::send(ResetPaymentState{true, true});
                }
                return std::optional<TapToPayEffect>();
            },
            [&](const ShowSettings&) -> Handled {
                state.navigation = Navigation::navigate({Kind::presale, Kind::settings});
                return std::optional<TapToPayEffect>();
            },
            [&](const EnableTips& a) -> Handled {
                state.isTipsEnabled = a.isEnabled;
                updateSettings(state, environment);
                return std::optional<TapToPayEffect>();
            },
            [&](const EnableSalesTax& a) -> Handled {
                state.isSalesTaxEnabled = a.isEnabled;
                state.isSalesTaxEnabledForThisTransaction = false;
                updateSettings(state, environment);
                return TapToPayEffect::send(CalculateSalesTax{});
            },
            [&](const SetTaxRate& a) -> Handled {
                state.taxRate = a.rate;
                updateSettings(state, environment);
                return TapToPayEffect::send(CalculateSalesTax{});
            },
            [](const auto&) -> Handled { return std::nullopt; },
        },
        action);
}

} // namespace Parts

} // namespace QM::TapToPay
