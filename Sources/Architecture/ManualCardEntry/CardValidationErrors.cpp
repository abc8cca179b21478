/*
 * Turns the five typed fields into a set of failure bits, then turns the bits into one sentence
 * for the form. validate runs the CardDataRules parsers anchored, so each field must match whole,
 * and it judges the expiry against today's date.
 */
#include "Architecture/ManualCardEntry/CardValidationErrors.h"

#include <QStringList>

#include "Architecture/ManualCardEntry/CardDataRules.h"
#include "Architecture/Namespace.h"

namespace QM::Architecture {

CardValidationErrors CardValidationErrors::validate(const CardFormFields& fields) {
    for (const QString* text :
         {&fields.cardName, &fields.cardNumber, &fields.cardExp, &fields.cardCVV, &fields.cardZip}) {
        // An empty field ends the check at once. The result is incomplete alone, with no other bit
        // set, even when other fields are also wrong.
        if (text->isEmpty()) return incomplete;
    }
    int raw = 0;
    if (CardDataRules::holdsCardLikeNumber(fields.cardName)) raw |= name;
    if (!CardDataRules::parseCardNumber(fields.cardNumber, true)) raw |= number;
    if (!CardDataRules::parseExpiration(fields.cardExp, true)) raw |= expiration;
    if (!CardDataRules::parseSecurityCode(fields.cardCVV)) raw |= cvv;
    if (!CardDataRules::parsePostalCode(fields.cardZip)) raw |= zipCode;
    return raw;
}

QString CardValidationErrors::message() const {
    QStringList labels;
    if (contains(name)) labels << QStringLiteral("name");
    if (contains(number)) labels << QStringLiteral("number");
    if (contains(expiration)) labels << QStringLiteral("expiration");
    if (contains(cvv)) labels << QStringLiteral("CVV");
    if (contains(zipCode)) labels << QStringLiteral("ZIP code");
    // incomplete has no label, so on its own it gives an empty message. A failing number and CVV
    // (4 | 16 = 20) give "Check number and CVV"; three or more labels are joined with commas and a
    // final ", and".
    switch (labels.size()) {
    case 0: return {};
    case 1: return QStringLiteral("Check ") + labels.first();
    case 2: return QStringLiteral("Check ") + labels.first() + QStringLiteral(" and ") + labels.last();
    default: {
        const QString last = labels.takeLast();
        return QStringLiteral("Check ") + labels.join(QStringLiteral(", ")) + QStringLiteral(", and ") + last;
    }
    }
}

} // namespace QM::Architecture
