#pragma once

#include <optional>

#include <QString>

#include "API/Models/ReceiptContactInfo.h"

namespace QM {

// The receipt destination as typed, with what it was read as.
struct EmailOrPhoneInput {
    QString emailOrPhone;
    bool isValid = false;
    std::optional<ReceiptContactInfo> contactInfo;

    static EmailOrPhoneInput empty() { return {}; }
    // Reads a typed text: an e-mail address wins over the phone number parsed from the same text.
    static EmailOrPhoneInput make(const QString& text, const std::optional<PhoneNumber>& phoneNumber);

    QString description() const;
    friend bool operator==(const EmailOrPhoneInput&, const EmailOrPhoneInput&) = default;
};

} // namespace QM
