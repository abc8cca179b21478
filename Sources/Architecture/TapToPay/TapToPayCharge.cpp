/*
 * Reducers for the charge screens: the amount, tip and tax inputs update State and then send
 * CalculateSalesTax or StartTransaction again. StartTransaction adds amount, tip and tax into a
 * TransactionSetup. It then sends the Tap to Pay start action or the manual card entry start
 * action, chosen by state.transactionType. Both start reducers set isSaleInProgress and
 * chargeAttempt only after their own checks pass, then return the effect that performs the charge.
 * A start that arrives while a sale runs only logs a warning. Every manual entry abort sends
 * ManualCardEntryFailed so the processing screen stops.
 */
#include <algorithm>

#include "Architecture/ManualCardEntry/CardType.h"
#include "Architecture/Namespace.h"
#include "Architecture/TapToPay/TapToPayReduce.h"

namespace QM::Architecture::TapToPay {

namespace {

using Kind = Navigation::Configuration::Kind;

// Keeps two decimals and rounds the rest up. For example, 10.00 at a rate of 0.0825 gives 0.825,
// which becomes 0.83.
Decimal roundedUpToCents(const Decimal& value) { return value.rounded(2, Decimal::Rounding::up); }

// A month 01 to 12 and a year of 2 or 4 digits, as "MM/YY" or "MM/YYYY".
struct Expiry {
    QString month;
    QString year;
};

// The emptiness test is needed because std::all_of is true on an empty range, so without it an
// empty month or year would count as digits.
bool allDigits(const QString& text) {
    return !text.isEmpty() && std::all_of(text.begin(), text.end(), [](QChar c) { return c.isDigit(); });
}

// Takes exactly two pieces, so "12/25/30" and a lone "12" are both rejected. "00" and "13" fail
// the range check. "2030" and "30" pass as years, but "203" does not.
std::optional<Expiry> validExpiry(const QStringList& pieces) {
    if (pieces.size() != 2) return std::nullopt;
    const QString& month = pieces.first();
    const QString& year = pieces.last();
    if (!allDigits(month) || month.size() > 2 || !allDigits(year) || (year.size() != 2 && year.size() != 4)) {
        return std::nullopt;
    }
    const int number = month.toInt();
    if (number < 1 || number > 12) return std::nullopt;
    // The month goes out as typed: "1/30" sends "1".
    return Expiry{month, year};
}

// Callers return this before setting isSaleInProgress, so an aborted keyed charge leaves no sale
// marked as running and the user can try again.
Reduced manualEntryAborted(const QString& line) {
    // The processing screen would otherwise wait for its own time-out.
    return TapToPayEffect::merge(Effects::print({line}),
                                 TapToPayEffect::send(Actions::ManualCardEntryFailed{
                                     ManualCardEntryError::of(ManualCardEntryError::Kind::missingSettingsOrDetails)}));
}

// What names a keyed payment in the log while the backend has given it no uuid: what its
// request carries, the card by its brand and last four digits only.
QString keyedPaymentNamed(const Decimal& amount, const ManualCardExpandedProcessingDetails& card,
                          const QString& cardRef, const QString& sessionID) {
    // Non-digits such as spaces and dashes are dropped before the brand lookup. For example, "4111
    // 1111 1111 1234" gives the digits ending "1234".
    QString digits;
    for (const QChar c : card.cardNumber)
        if (c.isDigit()) digits.append(c);
    const auto brand = CardTypes::fromCardNumber(digits);
    // Five or more digits show the last four. Four or fewer show "?", so a short number is never
    // printed whole.
    const QString cardText =
        QStringLiteral("%1 *%2").arg(brand ? CardTypes::rawValue(*brand) : QStringLiteral("UNKNOWN"),
                                     digits.size() > 4 ? digits.right(4) : QStringLiteral("?"));
    return QStringLiteral("amount %1, card %2, card reference %3, session %4")
        .arg(amount.toString(2), cardText, Log::outside(cardRef), Log::outside(sessionID));
}

// Touches no state: the running sale keeps its chargeAttempt and its progress flag.
Reduced ignoredWhileASaleRuns() {
    return Effects::log(QStringLiteral("*** Ignored a charge while another one is in progress"),
                        Log::Severity::warning);
}

} // namespace

// Tax depends on the amount, so every amount change derives the tax again through
// CalculateSalesTax.
Reduced reduce(State& state, const Actions::PaymentAmountInput& action, Environment&) {
    state.paymentAmountInput = action.amount;
    return TapToPayEffect::send(Actions::CalculateSalesTax{});
}

Reduced reduce(State& state, const Actions::CustomTipAmountInput& action, Environment&) {
    state.customTipAmountInput = action.amount;
    // A custom tip is taken as an amount and does not pass through the percentage path in
    // SetTipAmount.
    state.tipAmount = action.amount.decimal;
    return std::nullopt;
}

Reduced reduce(State& state, const Actions::SetTipAmount& action, Environment&) {
    // No tip clears tipAmount. If tips are enabled, the StartTransaction sent below then comes
    // back as ShowTips.
    if (!action.tip) {
        state.tipAmount.reset();
    } else {
        // A percentage is taken on the amount including tax.
        const Decimal base = state.paymentAmountInput.decimal + state.salesTaxAmount.value_or(Decimal(0));
        // For example, an amount of 20.00 with 1.65 of tax gives a base of 21.65, and the tip is
        // taken on that base.
        state.tipAmount = action.tip->tipOn(base);
    }
    state.navigation = Navigation::navigate({Kind::presale, Kind::tips});
    return TapToPayEffect::send(Actions::StartTransaction{});
}

Reduced reduce(State& state, const Actions::ShowTips&, Environment&) {
    // With tips enabled, an empty tipAmount makes StartTransaction send ShowTips again until a tip
    // is set.
    state.tipAmount.reset();
    state.navigation = Navigation::navigate({Kind::presale, Kind::tips});
    return std::nullopt;
}

Reduced reduce(State& state, const Actions::CalculateSalesTax&, Environment&) {
    // Both the merchant setting and the per-transaction switch must be on. For example, 10.00 at a
    // taxRate of 0.03 gives 0.30.
    if (state.isSalesTaxEnabled && state.isSalesTaxEnabledForThisTransaction) {
        state.salesTaxAmount = roundedUpToCents(state.paymentAmountInput.decimal * state.taxRate);
    } else {
        state.salesTaxAmount.reset();
    }
    return std::nullopt;
}

Reduced reduce(State& state, const Actions::EnableSalesTaxForThisTransaction& action, Environment&) {
    state.isSalesTaxEnabledForThisTransaction = action.isEnabled;
    return TapToPayEffect::send(Actions::CalculateSalesTax{});
}

Reduced reduce(State& state, const Actions::SetTransactionType& action, Environment&) {
    state.transactionType = action.type;
    return std::nullopt;
}

Reduced reduce(State& state, const Actions::TipsAlertShown&, Environment& environment) {
    state.hasShownTipsAlert = true;
    // The flag is set in State at once and saved through the defaults by the returned effect.
    return Effects::setHasShownTipsAlert(environment);
}

Reduced reduce(State& state, const Actions::StartTransaction&, Environment&) {
    // A sale never starts with tips enabled and no tip chosen: this step sends the flow to the
    // tips screen first.
    if (state.isTipsEnabled && !state.tipAmount) return TapToPayEffect::send(Actions::ShowTips{});
    QStringList lines;
    // For example, 20.00 plus a 3.00 tip plus 1.65 of tax gives a total of 24.65. The setup
    // carries that total as its amount, with tip and tax kept apart.
    Decimal total = state.paymentAmountInput.decimal;
    if (state.tipAmount) {
        lines << QStringLiteral("*** tip: ") + state.tipAmount->toString();
        total += *state.tipAmount;
    }
    if (state.salesTaxAmount) {
        lines << QStringLiteral("*** tax: ") + state.salesTaxAmount->toString();
        total += *state.salesTaxAmount;
    }
    lines << QStringLiteral("*** total: ") + total.toString();
    TransactionSetup setup{total, state.tipAmount, state.salesTaxAmount};
    // Any transaction type other than manual card entry goes to Tap to Pay.
    if (state.transactionType == TransactionType::manualCardEntry) {
        lines << QStringLiteral("*** Starting Manual Card Entry transaction");
        return TapToPayEffect::merge(Effects::print(lines),
                                     TapToPayEffect::send(Actions::StartManualCardEntryTransaction{std::move(setup)}));
    }
    lines << QStringLiteral("*** Starting Tap to Pay transaction");
    return TapToPayEffect::merge(Effects::print(lines),
                                 TapToPayEffect::send(Actions::StartTapToPayTransaction{std::move(setup)}));
}

Reduced reduce(State& state, const Actions::StartTapToPayTransaction& action, Environment& environment) {
    // A new charge: the last decline's code no longer applies.
    state.responseCode.reset();
    // The screen changes before the enabled check. So without an enabled status the Tap to Pay
    // screen shows, but no charge starts and no sale is marked as running.
    state.navigation = Navigation::navigate({Kind::presale, Kind::tapToPay});
    const auto enabled = state.enabledStatus();
    if (!enabled) return std::nullopt;
    if (state.isSaleInProgress) return ignoredWhileASaleRuns();
    state.isSaleInProgress = true;
    state.chargeAttempt = ChargeAttempt{TransactionType::tapToPay, std::nullopt};
    return Effects::tapToPaySale(environment, action.setup, enabled->integration.processor.credential,
                                 state.unsyncedSales);
}

// Unlike the Tap to Pay start, this does not navigate. Checks run in order: a sale already
// running, then card details, expiry, card reference and session id. Any one of them can end the
// attempt before a request is built.
Reduced reduce(State& state, const Actions::StartManualCardEntryTransaction& action, Environment& environment) {
    state.responseCode.reset();
    if (state.isSaleInProgress) return ignoredWhileASaleRuns();
    // With no card details yet, the flow first collects them through StartManualCardEntry.
    if (!state.manualCardEntryDetails) {
        return TapToPayEffect::merge(
            Effects::print({QStringLiteral("*** No manualCardEntryDetails, starting manual card entry")}),
            TapToPayEffect::send(Actions::StartManualCardEntry{}));
    }
    const auto& details = *state.manualCardEntryDetails;
    // "12/30" splits into two pieces. A bare "/" or an empty text leaves none, which is reported
    // as no expiration.
    const QStringList pieces = details.cardExp.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    if (pieces.isEmpty()) return manualEntryAborted(QStringLiteral("*** Abort, no expiration"));
    const auto expiry = validExpiry(pieces);
    if (!expiry) return manualEntryAborted(QStringLiteral("*** Abort, invalid expiration"));
    if (!state.cardRef || !state.kountSessionID)
        return manualEntryAborted(QStringLiteral("*** Abort, mmissing fields"));
    CreateDirectPaymentTransactionRequest request;
    request.amount = action.setup.amount;
    request.tipAmount = action.setup.tipAmount;
    request.salesTaxAmount = action.setup.salesTaxAmount;
    request.cardRef = *state.cardRef;
    request.nameOnCard = details.cardName;
    request.expMonth = expiry->month;
    request.expYear = expiry->year;
    request.cvv = Secret(details.cardCVV);
    request.postalCode = details.cardZip;
    request.kountSessionId = *state.kountSessionID;
    // Set only once every check has passed, right before the request goes out.
    state.isSaleInProgress = true;
    state.chargeAttempt = ChargeAttempt{TransactionType::manualCardEntry, std::nullopt};
    // The backend has not given this payment a uuid yet, so the log name is built from what the
    // request carries.
    QString named = keyedPaymentNamed(action.setup.amount, details, *state.cardRef, *state.kountSessionID);
    return Effects::directPayment(environment, std::move(request), state.unsyncedSales, std::move(named));
}

} // namespace QM::Architecture::TapToPay
