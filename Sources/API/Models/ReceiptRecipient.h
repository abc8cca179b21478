#pragma once

#include <optional>

#include <QDateTime>
#include <QJsonObject>
#include <QString>

#include "API/Namespace.h"
#include "Core/Json.h"
#include <Quillmark/Result.h>

namespace QM::API {

// An older record of an e-mail receipt.
struct ReceiptRecipientV1 {
    QString email;

    static Result<ReceiptRecipientV1, DecodingError> fromJson(Json::Value json, const Json::Path& path = {});
    QJsonObject toJson() const { return {{QStringLiteral("email"), email}}; }
    QString description() const { return QStringLiteral("ReceiptRecipientV1(email: <redacted>)"); }
    friend bool operator==(const ReceiptRecipientV1&, const ReceiptRecipientV1&) = default;
};

// One receipt sent for a payment.
struct ReceiptRecipientV2 {
    enum class ReceiptType { email, sms };

    QString recipient;
    ReceiptType receiptType = ReceiptType::email;
    std::optional<QDateTime> sentAt;

    // The SMS recipient formatted for display; absent for e-mail receipts.
    std::optional<QString> formattedPhoneNumber() const;

    static Result<ReceiptRecipientV2, DecodingError> fromJson(Json::Value json, const Json::Path& path = {});
    QJsonObject toJson() const;
    QString description() const;
    friend bool operator==(const ReceiptRecipientV2&, const ReceiptRecipientV2&) = default;
};

} // namespace QM::API
