/*
 * Reads, writes and describes the two receipt-recipient records: V1 holds only an e-mail, and V2
 * holds a recipient text, a receipt type and an optional send time. Decoding goes through a
 * Json::Reader that collects field errors and reports them in finish. Encoding writes the same
 * keys back, and description hides the recipient.
 */
#include "API/Models/ReceiptRecipient.h"

#include "API/Models/ModelReading.h"
#include "API/Namespace.h"
#include "API/Phone/PhoneNumber.h"
#include "API/Pipeline/JsonDates.h"

namespace QM::API {

namespace {
// Maps the wire text of receiptType onto the enum for decoding. toJson and description write these
// texts by hand, so a new case must be added in all three places.
constexpr std::pair<const char*, ReceiptRecipientV2::ReceiptType> receiptTypes[] = {
    {"Email", ReceiptRecipientV2::ReceiptType::email},
    {"SMS", ReceiptRecipientV2::ReceiptType::sms},
};
} // namespace

Result<ReceiptRecipientV1, DecodingError> ReceiptRecipientV1::fromJson(Json::Value json, const Json::Path& path) {
    using T = ReceiptRecipientV1;
    return Json::fromFields(json, path, Json::field("email", &T::email));
}

Result<ReceiptRecipientV2, DecodingError> ReceiptRecipientV2::fromJson(Json::Value json, const Json::Path& path) {
    Json::Reader reader(json, path);
    ReceiptRecipientV2 r;
    r.recipient = reader.string("recipient");
    // If the lookup yields nothing, the default email is kept; any error from the lookup stays
    // with the reader.
    r.receiptType = ModelReading::rawValue(reader, "receiptType", receiptTypes).value_or(r.receiptType);
    // Its own rule: an unreadable date is a data error here, not a date error.
    if (const auto text = reader.optionalText("sentAt")) {
        // A missing sentAt leaves the field empty. A present but undecodable one records a failure
        // on that key, which finish then reports.
        r.sentAt = JsonDates::decode(*text);
        if (!r.sentAt)
            reader.fail("sentAt", QStringLiteral("Date string does not match format expected by formatter."));
    }
    return reader.finish(r);
}

QJsonObject ReceiptRecipientV2::toJson() const {
    QJsonObject o{{QStringLiteral("recipient"), recipient},
                  {QStringLiteral("receiptType"),
                   receiptType == ReceiptType::email ? QStringLiteral("Email") : QStringLiteral("SMS")}};
    // sentAt is written only when set, so a record without it encodes back without the key.
    if (sentAt) o.insert(QStringLiteral("sentAt"), JsonDates::encode(*sentAt));
    return o;
}

QString ReceiptRecipientV2::description() const {
    // The payer's address or number never shows, as card data does not.
    return QStringLiteral("ReceiptRecipientV2(recipient: <redacted>, receiptType: %1, sentAt: %2)")
        .arg(receiptType == ReceiptType::email ? QStringLiteral("email") : QStringLiteral("sms"),
             sentAt ? JsonDates::encode(*sentAt) : QStringLiteral("nil"));
}

std::optional<QString> ReceiptRecipientV2::formattedPhoneNumber() const {
    // Email receipts have no phone number. For SMS the recipient text goes through the as-you-type
    // formatter, so an SMS record yields a formatted number and an email one yields nullopt.
    if (receiptType == ReceiptType::email) return std::nullopt;
    return PhoneNumber::formatAsYouType(recipient);
}

} // namespace QM::API
