/*
 * Builds currency text from decimal digit strings. `format` lets the locale place the symbol
 * around the whole number, then splices the fraction in right after that number. `local` rounds an
 * amount, splits it into those strings and adds any minus sign itself.
 */
#include "Screens/Charge/CurrencyText.h"

namespace QM::Screens {

QString CurrencyText::format(const QString& whole, const QString& cents, bool withCents, const QLocale& locale,
                             const QString& symbol) {
    const qlonglong value = whole.isEmpty() ? 0 : whole.toLongLong();
    QString text = locale.toCurrencyString(value, symbol);
    if (!withCents) return text;
    // The fraction goes right after the whole number, wherever the locale puts the symbol.
    const QString number = locale.toString(value);
    // If the plain number cannot be found in the currency text, the fraction is appended at the
    // end instead.
    const qsizetype at = text.indexOf(number);
    // Cents "5" become "50", so "12" with "5" reads "$12.50".
    const QString fraction = locale.decimalPoint() + cents.leftJustified(2, QLatin1Char('0'));
    if (at < 0) return text + fraction;
    return text.insert(at + number.size(), fraction);
}

QString CurrencyText::local(const Decimal& amount, const QLocale& locale) {
    const QString plain = amount.rounded(2, Decimal::Rounding::up).toString(2);
    const bool negative = plain.startsWith(QLatin1Char('-'));
    const QString digits = negative ? plain.mid(1) : plain;
    const qsizetype point = digits.indexOf(QLatin1Char('.'));
    const QString text = format(digits.left(point), digits.mid(point + 1), true, locale, locale.currencySymbol());
    // The sign is stripped before `format` and put back in front of the whole text.
    return negative ? locale.negativeSign() + text : text;
}

} // namespace QM::Screens
