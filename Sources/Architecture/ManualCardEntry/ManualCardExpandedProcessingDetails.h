#pragma once

#include <QString>

#include "Architecture/Namespace.h"

namespace QM::Architecture {

// The card keyed in manual card entry, as the card form hands it over.
struct ManualCardExpandedProcessingDetails {
    QString cardNumber;
    QString cardName;
    QString cardExp; // month and year joined by "/"
    QString cardCVV;
    QString cardZip;

    // Card data never shows in a text form: the number as its last four digits, the rest hidden.
    QString description() const;

    friend bool operator==(const ManualCardExpandedProcessingDetails&,
                           const ManualCardExpandedProcessingDetails&) = default;
};

} // namespace QM::Architecture
