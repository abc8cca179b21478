#pragma once

#include <optional>

#include <QString>

#include "Core/Decimal.h"
#include "Core/Json.h"

namespace QM::FiservTTPWire {

// Amounts on this service are JSON numbers only; a number in a string fails the message.
std::optional<Decimal> optionalNumber(Json::Reader& reader, const QString& key);
Decimal number(Json::Reader& reader, const QString& key);

} // namespace QM::FiservTTPWire
