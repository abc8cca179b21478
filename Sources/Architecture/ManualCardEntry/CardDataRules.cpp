/*
 * Checks the texts of a keyed or scanned card against its rules; each parser returns what it
 * accepted or nothing. A card number goes through a digit-and-space filter, a length window, the
 * brand patterns, the Luhn check and the brand lookup, in that order. The four regular expressions
 * are built from the two patterns and shared by every caller, and the expiration parser defers to
 * the date check for "not in the past". holdsCardLikeNumber stands apart, scanning free text by
 * code point for long digit runs.
 */
#include "Architecture/ManualCardEntry/CardDataRules.h"

#include <QRegularExpression>
#include <QStringList>

#include "Architecture/ManualCardEntry/CardType.h"
#include "Architecture/Namespace.h"

namespace QM::Architecture::CardDataRules {

namespace {

// One alternative per card family, each fixing the leading digits and the total length. The length
// gate in parseCardNumber and the brand lookup after the match narrow further what this accepts.
const QString cardNumberPattern = QStringLiteral(
    R"(4[0-9]{12}(?:[0-9]{3})?|[25][1-7][0-9]{14}|6(?:011|5[0-9][0-9])[0-9]{12}|3[47][0-9]{13}|3(?:0[0-5]|[68][0-9])[0-9]{11}|(?:2131|1800|35\d{3})\d{11})");
// Not a full pattern on its own: its month group closes and its year group opens only once
// expression() wraps it in "(?:" and ")". Wrapped, it reads as month 1 to 12 with an optional
// leading zero, a slash, then four or two digits.
const QString expirationPattern = QStringLiteral("0?[1-9]|1[0-2])/(?:[0-9]{4}|[0-9]{2}");

// Compiled once per process and shared by the form and the scanner.
const QRegularExpression& expression(const QString& pattern, bool anchored) {
    static const QRegularExpression numberWhole(QStringLiteral("^(?:") + cardNumberPattern + QStringLiteral(")$"));
    static const QRegularExpression numberSearch(QStringLiteral("(?:") + cardNumberPattern + QStringLiteral(")"));
    static const QRegularExpression expiryWhole(QStringLiteral("^(?:") + expirationPattern + QStringLiteral(")$"));
    static const QRegularExpression expirySearch(QStringLiteral("(?:") + expirationPattern + QStringLiteral(")"));
    // Chosen by the pattern's address, not its text. A caller must pass cardNumberPattern itself
    // to get the number expressions; any other string, even an equal copy, gets the expiry ones.
    if (&pattern == &cardNumberPattern) return anchored ? numberWhole : numberSearch;
    return anchored ? expiryWhole : expirySearch;
}

bool isAsciiDigit(QChar c) { return c >= QLatin1Char('0') && c <= QLatin1Char('9'); }

std::optional<int> integer(const QString& text) {
    bool ok = false;
    const int value = text.toInt(&ok, 10);
    if (!ok) return std::nullopt;
    return value;
}

} // namespace

std::optional<QString> parseCardNumber(const QString& text, bool anchored) {
    QString digits;
    // Spaces are dropped, and any other non-digit rejects the whole text, even in search mode. A
    // number grouped by spaces passes, but a scanned line with a label beside the number does not.
    for (QChar c : text) {
        if (isAsciiDigit(c)) {
            digits.append(c);
        } else if (c != QLatin1Char(' ')) {
            return std::nullopt;
        }
    }
    // Counted after the spaces are gone. A 15-digit number written in three groups passes this
    // gate, while a 14-digit one fails before the pattern is tried.
    if (digits.size() < 15 || digits.size() > 19) return std::nullopt;
    const auto match = expression(cardNumberPattern, anchored).match(digits);
    if (!match.hasMatch()) return std::nullopt;
    // Unanchored, the pattern may match only part of the digits. Luhn and the brand are then
    // judged on that part, while the whole text comes back.
    const QString matched = match.captured(0);
    if (!passesLuhnCheck(matched)) return std::nullopt;
    // A number whose brand the card-reference request cannot name would only fail there.
    if (!CardTypes::fromCardNumber(matched)) return std::nullopt;
    return text;
}

bool passesLuhnCheck(const QString& digits) {
    if (digits.isEmpty()) return false;
    int sum = 0;
    // Walks from the last digit, doubling every second digit from the right and subtracting 9 from
    // any result above 9. For "59": 9 stays, 5 doubles to 10 and becomes 1, the sum is 10, so it
    // passes. A non-digit counts as 0.
    for (qsizetype position = 0; position < digits.size(); ++position) {
        const QChar c = digits.at(digits.size() - 1 - position);
        int digit = isAsciiDigit(c) ? c.unicode() - '0' : 0;
        if (position % 2 == 1) {
            digit *= 2;
            if (digit > 9) digit -= 9;
        }
        sum += digit;
    }
    return sum % 10 == 0;
}

std::optional<QString> parseExpiration(const QString& text, bool anchored, QDate today) {
    const auto match = expression(expirationPattern, anchored).match(text);
    if (!match.hasMatch()) return std::nullopt;
    const QString matched = match.captured(0);
    // Lengths 4 to 7 span "1/25" up to "12/2025".
    if (matched.size() < 4 || matched.size() > 7) return std::nullopt;
    if (!isExpirationCurrent(matched, today)) return std::nullopt;
    return matched;
}

// With today on 15 June 2025, "6/25" is current through June and "5/25" is not. The month is not
// range-checked here; only parseExpiration's pattern limits it to 1 to 12.
bool isExpirationCurrent(const QString& expiry, QDate today) {
    const QStringList pieces = expiry.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    if (pieces.size() != 2 || pieces.first().isEmpty()) return false;
    const auto month = integer(pieces.first());
    if (!month) return false;
    std::optional<int> year;
    if (pieces.last().size() == 4) {
        year = integer(pieces.last());
    } else if (pieces.last().size() == 2) {
        // A two-digit year counts in the 2000s, so "07/29" is July 2029. A year piece of any other
        // length leaves year empty, and the check fails.
        if (const auto shortYear = integer(pieces.last())) year = 2000 + *shortYear;
    }
    if (!year) return false;
    // QDate counts on the proleptic Gregorian calendar.
    return *year > today.year() || (*year == today.year() && *month >= today.month());
}

std::optional<QString> parseSecurityCode(const QString& text) {
    static const QRegularExpression code(QStringLiteral("^(?:[0-9]{3,4})$"));
    if (text.isEmpty()) return std::nullopt;
    const auto match = code.match(text);
    if (!match.hasMatch() || match.capturedLength(0) >= 5) return std::nullopt;
    return match.captured(0);
}

std::optional<QString> parsePostalCode(const QString& text) {
    static const QRegularExpression code(QStringLiteral("^(?:[0-9]{5})$"));
    if (text.isEmpty()) return std::nullopt;
    const auto match = code.match(text);
    if (!match.hasMatch() || match.capturedLength(0) != 5) return std::nullopt;
    return match.captured(0);
}

bool holdsCardLikeNumber(const QString& text) {
    constexpr int cardLikeDigits = 12;
    int run = 0;
    // Read by code point: any script's digits count, beyond the first plane too, as a styled or
    // pasted number need not be in ASCII. Only a letter ends a run: whatever else stands between
    // the digits (spaces, dashes, dots, slashes, invisible marks a copy brings along) still
    // writes one number.
    for (const char32_t c : text.toUcs4()) {
        if (QChar::isDigit(c)) {
            // Returns as soon as the twelfth digit of a run is seen. In "JOHN 1234-5678-9012" the
            // dashes keep one run of 12 digits, while a letter anywhere starts the count again.
            if (++run >= cardLikeDigits) return true;
        } else if (QChar::isLetter(c)) {
            run = 0;
        }
    }
    return false;
}

} // namespace QM::Architecture::CardDataRules
