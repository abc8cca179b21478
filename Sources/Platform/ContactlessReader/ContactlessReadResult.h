#pragma once

#include <optional>

#include <QString>

#include "Platform/Namespace.h"

namespace QM::Platform {

// One card read: the reader's id for it and the card data, both as Base64.
// The general data is a list of tag-length-value objects without the card number; the
// payment data, with the number, is sealed for the processor. Neither may be logged.
struct ContactlessReadResult {
    QString id;
    std::optional<QString> generalCardData;
    std::optional<QString> paymentCardData;

    friend bool operator==(const ContactlessReadResult&, const ContactlessReadResult&) = default;
};

} // namespace QM::Platform
