#pragma once

#include <QString>

#include "Platform/Namespace.h"

namespace QM::Platform {

// What the reader is asked to read a card for. The amount is plain decimal
// text in currency units ("12.34"); the currency is a three-letter code.
struct ContactlessTransactionRequest {
    enum class Type { purchase, refund };

    QString amount;
    QString currencyCode;
    Type type = Type::purchase;
};

} // namespace QM::Platform
