#pragma once

#include <optional>

#include <QString>

#include "Architecture/Namespace.h"

namespace QM::Architecture {

// The card brands the card-reference endpoint takes, told apart by the number's first digits.
enum class CardType { visa, mastercard, americanExpress, discover };

namespace CardTypes {

std::optional<CardType> fromCardNumber(const QString& digits);
// The brand as the card-reference request writes it.
QString rawValue(CardType type);

} // namespace CardTypes
} // namespace QM::Architecture
