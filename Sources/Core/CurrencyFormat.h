#pragma once

#include <QString>

#include "Core/Decimal.h"
#include "Core/Namespace.h"

namespace QM::Core {

// Money as the kit shows it. The flow charges in US dollars whatever the machine's locale,
// so every amount (entry, tips, Charge, receipts) is written one way: "$1,234.56". A
// locale-made text would read "1,234.56$" or lose the symbol under C or C.UTF-8.
struct CurrencyFormat {
    static QString symbol() { return QStringLiteral("$"); }
    // The amount at whole cents: "$1,234.56", "-$3.00".
    static QString text(const Decimal& amount, Decimal::Rounding rounding = Decimal::Rounding::bankers);
    // Dollar and cent digits as typed: "$12" without cents, "$12.50" with them (padded with
    // zeros to two digits); no dollars read as "$0".
    static QString typed(const QString& dollars, const QString& cents, bool withCents);
};

} // namespace QM::Core
