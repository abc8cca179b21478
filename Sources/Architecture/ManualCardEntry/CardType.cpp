/*
 * Maps a card number's leading digits to one of the four brands and gives each brand's spelling
 * for the request. Checks run in order and the first match wins. A number that fits none, such as
 * one starting with 35 or 30, has no brand, and parseCardNumber then rejects it.
 */
#include "Architecture/ManualCardEntry/CardType.h"

#include <QStringList>

#include "Architecture/Namespace.h"

namespace QM::Architecture::CardTypes {

std::optional<CardType> fromCardNumber(const QString& digits) {
    const auto startsWithAny = [&digits](std::initializer_list<const char*> prefixes) {
        for (const char* prefix : prefixes) {
            if (digits.startsWith(QLatin1String(prefix))) return true;
        }
        return false;
    };
    // Prefixes are compared as text: "2221…" and "2799…" both read as Mastercard through "22" and
    // "27", and "6011…" reads as Discover through "60".
    if (startsWithAny({"34", "37"})) return CardType::americanExpress;
    if (digits.startsWith(QLatin1Char('4'))) return CardType::visa;
    if (startsWithAny({"51", "52", "53", "54", "55", "22", "23", "24", "25", "26", "27"})) return CardType::mastercard;
    if (startsWithAny({"60", "65"})) return CardType::discover;
    return std::nullopt;
}

QString rawValue(CardType type) {
    switch (type) {
    case CardType::visa: return QStringLiteral("VISA");
    case CardType::mastercard: return QStringLiteral("MASTERCARD");
    case CardType::americanExpress: return QStringLiteral("AMEX");
    case CardType::discover: return QStringLiteral("DISCOVER");
    }
    // Reached only for a value outside the four enumerators, which gives an empty string.
    return {};
}

} // namespace QM::Architecture::CardTypes
