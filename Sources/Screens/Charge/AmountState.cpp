/*
 * Edits a typed charge amount one key at a time. insert and deleteBackward change the dollar and
 * cent digit strings and the decimal flag. recompute then derives, in order, the decimal value and
 * formatted text, how much of that text is primary, and the validity. Validity depends on the
 * reason of the last edit, so with cents typed only an over-insertion past the maximum gives
 * tooMuch.
 */
#include "Screens/Charge/AmountState.h"

#include "Core/CurrencyFormat.h"
#include "Screens/Namespace.h"

namespace QM::Screens {

void AmountState::insert(QChar character) {
    UpdateReason reason = UpdateReason::insertion;
    if (character == QLatin1Char('.')) {
        // A point with no dollars typed is ignored, and so is a second point; both still count as
        // an insertion and recompute.
        if (!isInDecimal && !dollars.isEmpty()) isInDecimal = true;
    } else if (isInDecimal) {
        // A third cent digit is refused and marks the edit as an over-insertion.
        if (cents.size() < 2) cents += character;
        else reason = UpdateReason::overInsertion;
    } else if (dollars.size() < maxDollarLength) {
        // Returns before recompute, so a leading zero changes nothing, isOverInserted included.
        if (character == QLatin1Char('0') && dollars.isEmpty()) return; // no leading zero
        dollars += character;
    } else {
        reason = UpdateReason::overInsertion;
    }
    isOverInserted = reason == UpdateReason::overInsertion;
    recompute(reason);
}

void AmountState::deleteBackward() {
    if (isInDecimal) {
        // Deleting with no cents left leaves decimal mode, taking "12." back to "12".
        if (!cents.isEmpty()) cents.chop(1);
        else isInDecimal = false;
    } else if (!dollars.isEmpty()) {
        dollars.chop(1);
    } else {
        // Nothing to delete, so the state and isOverInserted stay as they are.
        return;
    }
    isOverInserted = false;
    recompute(UpdateReason::deletion);
}

PaymentAmount AmountState::amount() const {
    // The last field is true only for valid and tooMuch.
    return {decimal, formatted, validity, validity == PaymentValidity::valid || validity == PaymentValidity::tooMuch};
}

void AmountState::recompute(UpdateReason reason) {
    updateDecimal();
    updateAttributed();
    updateValidity(reason);
}

void AmountState::updateDecimal() {
    // Empty dollars read as 0: cents "5" gives "0.5". If Decimal cannot parse the text, the value
    // falls back to 0.
    const QString text = (dollars.isEmpty() ? QStringLiteral("0") : dollars) + QLatin1Char('.') + cents;
    decimal = Decimal::fromString(text).value_or(Decimal(0));
    formatted = CurrencyFormat::typed(dollars, cents, isInDecimal);
}

void AmountState::updateAttributed() {
    // Example: if formatted were "$12.50" with cents "5", the point is at 3 and primaryLength is 3
    // + 1 + 1 = 5, so "$12.5" is primary and the last zero is grey.
    const qsizetype point = formatted.indexOf(QLatin1Char('.'));
    if (point < 0) {
        // With no point in the text, all of it is primary once a dollar is typed, and none of it
        // before.
        primaryLength = dollars.isEmpty() ? 0 : int(formatted.size());
        return;
    }
    // Typed cent digits turn primary one by one; the zeros still to be typed stay grey.
    primaryLength = int(std::min<qsizetype>(point + 1 + cents.size(), formatted.size()));
}

void AmountState::updateValidity(UpdateReason reason) {
    if (isInDecimal) {
        // With two cents, tooMuch needs both an over-insertion and a value above maxAmount; any
        // other edit gives valid.
        if (cents.size() == 2)
            validity = reason == UpdateReason::overInsertion && decimal > maxAmount ? PaymentValidity::tooMuch
                                                                                    : PaymentValidity::valid;
        else validity = PaymentValidity::missingCents;
    } else if (!dollars.isEmpty()) {
        // Without decimals, a refused extra dollar digit gives tooMuch and any accepted digit
        // gives valid; maxAmount is not consulted.
        validity = reason == UpdateReason::overInsertion ? PaymentValidity::tooMuch : PaymentValidity::valid;
    } else {
        // No dollars and not in decimal mode, for example after deleting everything.
        validity = PaymentValidity::lessThanOne;
    }
}

} // namespace QM::Screens
