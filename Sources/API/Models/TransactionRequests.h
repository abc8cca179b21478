#pragma once

#include <optional>

#include <QJsonObject>
#include <QString>
#include <QUuid>

#include "API/Models/LoginSettings.h"
#include "API/Models/ReceiptContactInfo.h"
#include "API/Models/Transaction.h"
#include "API/Namespace.h"
#include "Core/Decimal.h"
#include "Core/Secret.h"

namespace QM::API {

// Opens a transaction on the backend before the card is charged.
struct CreateTransactionRequest {
    Decimal amount;
    std::optional<Decimal> tipAmount;
    std::optional<Decimal> salesTaxAmount;
    Transaction::TransactionType type = Transaction::TransactionType::sale;

    static Result<CreateTransactionRequest, DecodingError> fromJson(Json::Value json, const Json::Path& path = {});
    QJsonObject toJson() const;
    QString description() const;
    friend bool operator==(const CreateTransactionRequest&, const CreateTransactionRequest&) = default;
};

// The backend's answer to a creation: the numbers the processor's sale needs.
struct CreateTransactionResponse {
    QUuid uuid;
    QString referenceNumber;
    QString ticketNumber;

    static Result<CreateTransactionResponse, DecodingError> fromJson(Json::Value json, const Json::Path& path = {});
    QJsonObject toJson() const;
    QString description() const;
    friend bool operator==(const CreateTransactionResponse&, const CreateTransactionResponse&) = default;
};

// A sale from typed card details, carried out by the backend in one step.
struct CreateDirectPaymentTransactionRequest {
    Decimal amount;
    std::optional<Decimal> tipAmount;
    std::optional<Decimal> salesTaxAmount;
    QString cardRef;
    QString nameOnCard;
    QString expMonth;
    QString expYear;
    Secret cvv;
    QString postalCode;
    QString kountSessionId;

    static Result<CreateDirectPaymentTransactionRequest, DecodingError> fromJson(Json::Value json,
                                                                                 const Json::Path& path = {});
    QJsonObject toJson() const;
    // The security code never shows.
    QString description() const;
    friend bool operator==(const CreateDirectPaymentTransactionRequest&,
                           const CreateDirectPaymentTransactionRequest&) = default;
};

// Reports the processor's result of a sale for the backend transaction.
struct SyncTransactionRequest {
    QUuid uuid;
    QString transactionID;
    std::optional<QString> emvData;

    QJsonObject toJson() const;
    QString description() const;
    friend bool operator==(const SyncTransactionRequest&, const SyncTransactionRequest&) = default;
};

struct UpdateSettingsRequest {
    LoginSettings settings;

    QJsonObject toJson() const { return {{QStringLiteral("settings"), settings.toJson()}}; }
    QString description() const {
        return QStringLiteral("UpdateSettingsRequest(settings: %1)").arg(settings.description());
    }
    friend bool operator==(const UpdateSettingsRequest&, const UpdateSettingsRequest&) = default;
};

struct ReceiptRequest {
    QUuid uuid;
    ReceiptContactInfo contactInfo;

    // "UUID" and exactly one of "EmailAddress" or "PhoneNumber" (E.164).
    QJsonObject toJson() const;
    QString description() const;
    friend bool operator==(const ReceiptRequest&, const ReceiptRequest&) = default;
};

} // namespace QM::API
