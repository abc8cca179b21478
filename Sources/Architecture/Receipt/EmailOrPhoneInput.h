#pragma once

#include <optional>

#include <QString>

#include <Quillmark/Configuration.h>

#include "API/Models/ReceiptContactInfo.h"
#include "Architecture/Namespace.h"

namespace QM::Architecture {

// The receipt destination as typed, with what it was read as.
struct EmailOrPhoneInput {
    QString emailOrPhone;
    bool isValid = false;
    std::optional<ReceiptContactInfo> contactInfo;

    static EmailOrPhoneInput empty() { return {}; }
    // Reads a typed text: an e-mail address wins over the phone number parsed from the same text.
    static EmailOrPhoneInput make(const QString& text, const std::optional<PhoneNumber>& phoneNumber);

    // Reads what the merchant typed in the field, a number read for the given region.
    // Only a number that can be dialled counts: digits that parse but exist in no
    // numbering plan would send a text receipt to no one.
    static EmailOrPhoneInput typed(const QString& text, const QString& region);
    // The region a number typed without its international prefix is read in.
    static QString region(const Configuration::TextReceiptRegion& configured);

    QString description() const;
    friend bool operator==(const EmailOrPhoneInput&, const EmailOrPhoneInput&) = default;
};

} // namespace QM::Architecture
