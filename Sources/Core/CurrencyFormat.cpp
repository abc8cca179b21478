/*
 * Writes the kit's dollar text. text rounds to whole cents, writes the magnitude with two fraction
 * digits, splits it at the point and hands both halves to typed, which adds the symbol, thousands
 * commas and zero-padded cents.
 */
#include "Core/CurrencyFormat.h"

#include "Core/Namespace.h"

namespace QM::Core {

namespace {
QString grouped(QString whole) {
    if (whole.isEmpty()) return QStringLiteral("0");
    // Commas go in from the right every three digits: "1234567" gets one at 4, then one at 1,
    // giving "1,234,567".
    for (qsizetype i = whole.size() - 3; i > 0; i -= 3) whole.insert(i, QLatin1Char(','));
    return whole;
}
} // namespace

QString CurrencyFormat::text(const Decimal& amount, Decimal::Rounding rounding) {
    const Decimal cents = amount.rounded(2, rounding);
    // The sign is taken off first so that it goes before the symbol ("-$3.00"). toString(2) always
    // yields a point, so indexOf finds one.
    const QString plain = (cents.isNegative() ? -cents : cents).toString(2);
    const qsizetype point = plain.indexOf(QLatin1Char('.'));
    const QString text = typed(plain.left(point), plain.mid(point + 1), true);
    return cents.isNegative() ? QLatin1Char('-') + text : text;
}

QString CurrencyFormat::typed(const QString& dollars, const QString& cents, bool withCents) {
    QString text = symbol() + grouped(dollars);
    if (withCents) text += QLatin1Char('.') + cents.leftJustified(2, QLatin1Char('0'));
    return text;
}

} // namespace QM::Core
