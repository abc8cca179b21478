#pragma once

#include <variant>

#include <QString>

#include "API/Namespace.h"
#include "API/Phone/PhoneNumber.h"

namespace QM::API {

// Where a receipt goes: an e-mail address or a parsed phone number.
struct ReceiptContactInfo {
    struct Email {
        QString address;
        friend bool operator==(const Email&, const Email&) = default;
    };
    struct Sms {
        PhoneNumber phoneNumber;
        friend bool operator==(const Sms&, const Sms&) = default;
    };

    std::variant<Email, Sms> value;

    static ReceiptContactInfo email(QString address) { return {Email{std::move(address)}}; }
    static ReceiptContactInfo sms(PhoneNumber number) { return {Sms{std::move(number)}}; }
    bool isEmail() const { return std::holds_alternative<Email>(value); }
    // "email" or "sms", as analytics reads it.
    QString caseName() const { return isEmail() ? QStringLiteral("email") : QStringLiteral("sms"); }
    // The payer's address or number never shows, as card data does not.
    QString description() const { return caseName() + QStringLiteral("(<redacted>)"); }
    friend bool operator==(const ReceiptContactInfo&, const ReceiptContactInfo&) = default;
};

} // namespace QM::API
