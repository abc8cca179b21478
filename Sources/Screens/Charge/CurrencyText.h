#pragma once

#include <QLocale>
#include <QString>

#include "Core/Decimal.h"

namespace QM::Screens {

// Money as a locale writes it, made from digits rather than through binary floating point.
struct CurrencyText {
    // `whole` and `cents` digits with `symbol` where the locale puts it: "$12", "$12.50",
    // "12,50 $"; cents are padded with zeros to two digits.
    static QString format(const QString& whole, const QString& cents, bool withCents, const QLocale& locale,
                          const QString& symbol);
    // An amount in the locale's own currency, rounded up to whole cents.
    static QString local(const Decimal& amount, const QLocale& locale = QLocale());
};

} // namespace QM::Screens
