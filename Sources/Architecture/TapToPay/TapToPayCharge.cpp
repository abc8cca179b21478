#include <cstdio>

#include "Architecture/TapToPay/TapToPayReducerParts.h"
#include "Core/Log.h"
#include "Core/Overloaded.h"

namespace QM::TapToPay {

namespace {

using Kind = Navigation::Configuration::Kind;

// Developer lines of the charge: standard output only, never the log.
void print(const QString& line) {
    std::puts(line.toUtf8().constData());
    std::fflush(stdout);
}

Decimal roundedUpToCents(const Decimal& value) { return value.rounded(2, Decimal::Rounding::up); }

// A month 01 to 12 and a year of 2 or 4 digits, as "MM/YY" or "MM/YYYY".
struct Expiry {
    QString month;
    QString year;
};

bool allDigits(const QString& text) {
    return !text.isEmpty() && std::all_of(text.begin(), text.end(), [](QChar c) { return c.isDigit(); });
}

std::optional<Expiry> validExpiry(const QStringList& pieces) {
    if (pieces.size() != 2) return std::nullopt;
    const QString& month = pieces.first();
    const QString& year = pieces.last();
    if (!allDigits(month) || month.size() > 2 || !allDigits(year) || (year.size() != 2 && year.size() != 4)) {
        return std::nullopt;
    }
    const int number = month.toInt();
    if (number < 1 || number > 12) return std::nullopt;
    return Expiry{QStringLiteral("%1").arg(number, 2, 10, QLatin1Char('0')), year};
}

std::optional<TapToPayEffect> manualEntryAborted() {
    // The processing screen would otherwise wait for its own time-out.
    return TapToPayEffect::send(
        Actions::ManualCardEntryFailed{ManualCardEntryError::of(ManualCardEntryError::Kind::missingSettingsOrDetails)});
}

std::optional<TapToPayEffect> startManualCardEntryTransaction(State& state, const TransactionSetup& setup,
                                                              Environment& environment) {
    if (!state.manualCardEntryDetails) {
        print(QStringLiteral("*** No manualCardEntryDetails, starting manual card entry"));
        return TapToPayEffect::send(Actions::StartManualCardEntry{});
    }
    const auto& details = *state.manualCardEntryDetails;
    const QStringList pieces = details.cardExp.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    if (pieces.isEmpty()) {
        print(QStringLiteral("*** Abort, no expiration"));
        return manualEntryAborted();
    }
    const auto expiry = validExpiry(pieces);
    if (!expiry) {
        print(QStringLiteral("*** Abort, invalid expiration"));
        return manualEntryAborted();
    }
    if (!state.cardRef || !state.kountSessionID) {
        print(QStringLiteral("*** Abort, mmissing fields"));
        return manualEntryAborted();
    }
    CreateDirectPaymentTransactionRequest request;
    request.amount = setup.amount;
    request.tipAmount = setup.tipAmount;
    request.salesTaxAmount = setup.salesTaxAmount;
    request.cardRef = *state.cardRef;
    request.nameOnCard = details.cardName;
    request.expMonth = expiry->month;
    request.expYear = expiry->year;
    request.cvv = Secret(details.cardCVV);
    request.postalCode = details.cardZip;
    request.kountSessionId = *state.kountSessionID;
    state.isSaleInProgress = true;
    return Effects::directPayment(environment, std::move(request), state.unsyncedSales);
}

std::optional<TapToPayEffect> startTransaction(const State& state) {
    if (state.isTipsEnabled && !state.tipAmount) return TapToPayEffect::send(Actions::ShowTips{});
    Decimal total = state.paymentAmountInput.decimal;
    if (state.tipAmount) {
        print(QStringLiteral("*** tip: ") + state.tipAmount->toString());
        total += *state.tipAmount;
    }
    if (state.salesTaxAmount) {
        print(QStringLiteral("*** tax: ") + state.salesTaxAmount->toString());
        total += *state.salesTaxAmount;
    }
    print(QStringLiteral("*** total: ") + total.toString());
    TransactionSetup setup{total, state.tipAmount, state.salesTaxAmount};
    if (state.transactionType == TransactionType::manualCardEntry) {
        print(QStringLiteral("*** Starting Manual Card Entry transaction"));
        return TapToPayEffect::send(Actions::StartManualCardEntryTransaction{std::move(setup)});
    }
    print(QStringLiteral("*** Starting Tap to Pay transaction"));
    return TapToPayEffect::send(Actions::StartTapToPayTransaction{std::move(setup)});
}

} // namespace

namespace Parts {

Handled reduceCharge(State& state, const Action& action, Environment&) {
    using namespace Actions;
    return std::visit(
        overloaded{
            [&](const PaymentAmountInput& a) -> Handled {
                state.paymentAmountInput = a.amount;
                return TapToPayEffect::send(CalculateSalesTax{});
            },
            [&](const CustomTipAmountInput& a) -> Handled {
                state.customTipAmountInput = a.amount;
                state.tipAmount = a.amount.decimal;
                return std::optional<TapToPayEffect>();
            },
            [&](const SetTipAmount& a) -> Handled {
                if (!a.tip) {
                    state.tipAmount.reset();
                } else {
                    // A percentage is taken on the amount including tax.
                    const Decimal base = state.paymentAmountInput.decimal + state.salesTaxAmount.value_or(Decimal(0));
                    state.tipAmount = a.tip->tipOn(base);
                }
                state.navigation = Navigation::navigate({Kind::presale, Kind::tips});
                return TapToPayEffect::send(StartTransaction{});
            },
            [&](const ShowTips&) -> Handled {
                state.tipAmount.reset();
                state.navigation = Navigation::navigate({Kind::presale, Kind::tips});
                return std::optional<TapToPayEffect>();
            },
            [&](const CalculateSalesTax&) -> Handled {
                if (state.isSalesTaxEnabled && state.isSalesTaxEnabledForThisTransaction) {
                    state.salesTaxAmount = roundedUpToCents(state.paymentAmountInput.decimal * state.taxRate);
                } else {
                    state.salesTaxAmount.reset();
                }
                return std::optional<TapToPayEffect>();
            },
            [&](const EnableSalesTaxForThisTransaction& a) -> Handled {
                state.isSalesTaxEnabledForThisTransaction = a.isEnabled;
                return TapToPayEffect::send(CalculateSalesTax{});
            },
            [&](const SetTransactionType& a) -> Handled {
                state.transactionType = a.type;
                return std::optional<TapToPayEffect>();
            },
            [](const auto&) -> Handled { return std::nullopt; },
        },
        action);
}

} // namespace Parts

TapToPayReducer transactionStartReducer() {
    return TapToPayReducer([](State& state, const Action& action, Environment& environment) -> std::optional<TapToPayEffect> {
        using namespace Actions;
        return std::visit(
            overloaded{
                [&](const StartTransaction&) { return startTransaction(state); },
                [&](const StartTapToPayTransaction& a) -> std::optional<TapToPayEffect> {
                    // A new charge: the last decline's code no longer applies.
                    state.responseCode.reset();
                    state.navigation = Navigation::navigate({Kind::presale, Kind::tapToPay});
                    const auto enabled = state.enabledStatus();
                    if (!enabled) return std::nullopt;
                    if (state.isSaleInProgress) {
                        Log::shared().log(QStringLiteral("*** Ignored a charge while another one is in progress"),
                                          Log::Severity::warning);
                        return std::nullopt;
                    }
                    state.isSaleInProgress = true;
                    return Effects::tapToPaySale(environment, a.setup, enabled->integration.processor.credential,
                                                 state.unsyncedSales);
                },
                [&](const StartManualCardEntryTransaction& a) -> std::optional<TapToPayEffect> {
                    state.responseCode.reset();
                    if (state.isSaleInProgress) {
                        Log::shared().log(QStringLiteral("*** Ignored a charge while another one is in progress"),
                                          Log::Severity::warning);
                        return std::nullopt;
                    }
                    return startManualCardEntryTransaction(state, a.setup, environment);
                },
                [](const auto&) -> std::optional<TapToPayEffect> { return std::nullopt; },
            },
            action);
    });
}

} // namespace QM::TapToPay
