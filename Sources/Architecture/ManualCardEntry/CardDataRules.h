#pragma once

#include <optional>

#include <QDate>
#include <QString>

#include "Architecture/Namespace.h"

namespace QM::Architecture::CardDataRules {

// Each rule gives back what it accepted, or nothing. With `anchored` the whole text must
// match (a typed field); without it the rule searches inside the text (a scanned line).

// Digits and spaces only, 15 to 19 digits, a known brand's pattern, the Luhn check, and a
// brand the card-reference request can name. The text comes back as given, spaces included.
std::optional<QString> parseCardNumber(const QString& text, bool anchored);
bool passesLuhnCheck(const QString& digits);
// Month "/" two- or four-digit year, not in the past; the matched text comes back.
std::optional<QString> parseExpiration(const QString& text, bool anchored, QDate today = QDate::currentDate());
// Current through the last day of its month, judged on the Gregorian calendar whatever the
// device's own calendar.
bool isExpirationCurrent(const QString& expiry, QDate today = QDate::currentDate());
std::optional<QString> parseSecurityCode(const QString& text);
std::optional<QString> parsePostalCode(const QString& text);
// Whether `text` holds a run of twelve or more digits (of any script) with no letter between them,
// whatever else stands there, which could be a card number: such a text is never sent as
// anything but the card.
bool holdsCardLikeNumber(const QString& text);

} // namespace QM::Architecture::CardDataRules
