/*
 * Reads the receipt destination the merchant types, as an e-mail address or a phone number, and
 * describes it without showing what was typed.
 */
#include "Architecture/Receipt/EmailOrPhoneInput.h"

#include <QRegularExpression>

#include "Architecture/Namespace.h"

namespace QM::Architecture {

EmailOrPhoneInput EmailOrPhoneInput::make(const QString& text, const std::optional<PhoneNumber>& phoneNumber) {
    static const QRegularExpression email(QStringLiteral("^\\S+@\\S+\\.\\S+$"));
    const QString trimmed = text.trimmed();
    if (email.match(trimmed).hasMatch()) return {trimmed, true, ReceiptContactInfo::email(trimmed)};
    // When the text is not an e-mail, the phone number decides if one was given. The text kept is
    // always the trimmed one.
    if (phoneNumber) return {trimmed, true, ReceiptContactInfo::sms(*phoneNumber)};
    return {trimmed, false, std::nullopt};
}

EmailOrPhoneInput EmailOrPhoneInput::typed(const QString& text, const QString& region) {
    auto number = PhoneNumber::parse(text.trimmed(), region);
    if (number && !number->isValid()) number.reset();
    return make(text, number);
}

QString EmailOrPhoneInput::region(const Configuration::TextReceiptRegion& configured) {
    // A region the configuration leaves unset falls back to PhoneNumber's default region.
    return configured.region.value_or(PhoneNumber::defaultRegion());
}

QString EmailOrPhoneInput::description() const {
    // What the payer typed is their address or number: it never shows, as card data does not.
    return QStringLiteral("EmailOrPhoneInput(emailOrPhone: <redacted>, isValid: %1, contactInfo: %2)")
        .arg(isValid ? QStringLiteral("true") : QStringLiteral("false"),
             contactInfo ? contactInfo->description() : QStringLiteral("nil"));
}

} // namespace QM::Architecture
