#pragma once

#include <optional>

#include <QDateTime>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QUuid>

#include "API/Models/ReceiptRecipient.h"
#include "API/Namespace.h"
#include "Core/Decimal.h"

namespace QM::API {

// The backend's record of one payment.
struct Transaction {
    // The model's closed set; the wire text is mapped onto it (unknown texts become final, or
    // unknown where the reader asks for it).
    enum class Status { cancelable, refundable, final, canceled, refunded, declined, unknown };
    // What a status says of the money: only a text the kit knows can say paid or unpaid.
    enum class Payment { paid, unpaid, unknown };
    // How a wire text the kit does not know is read: the payments list shows it as final (with a
    // warning); the answer to a charge keeps it unknown, since it must not read as paid.
    enum class UnknownStatus { asFinal, asUnknown };
    enum class TransactionType { refund, sale, cancel, fallbackSale };

    struct Card {
        QString payerName = QStringLiteral("No Name");
        QString logo = QStringLiteral("No Logo");
        QString type = QStringLiteral("No Type");
        QString lastFour = QStringLiteral("No Four");

        // "Visa *1234"
        QString description() const { return logo + QStringLiteral(" *") + lastFour; }
        static Result<Card, DecodingError> fromJson(Json::Value json, const Json::Path& path = {});
        QJsonObject toJson() const;
        friend bool operator==(const Card&, const Card&) = default;
    };

    QUuid uuid;
    QDateTime createdOn;
    QString formattedAmount;
    std::optional<Decimal> tipAmount;
    std::optional<Decimal> salesTaxAmount;
    Decimal amount;
    TransactionType type = TransactionType::sale;
    Status status = Status::final;
    QList<ReceiptRecipientV1> receiptRecipients;
    QList<ReceiptRecipientV2> receiptsSent;
    Card card;
    std::optional<QDateTime> associatedTransactionRequestDate;
    bool canRequestReceipt = false;

    const QUuid& id() const { return uuid; }

    static QList<Status> allStatuses();
    static Payment payment(Status status);
    // The display name of a status ("Cancelable", "Final", ...); not the wire text.
    static QString rawValue(Status status);
    static QString rawValue(TransactionType type);
    static std::optional<TransactionType> transactionType(const QString& rawValue);
    // A random sale with the given uuid, for the canned answers.
    static Transaction random(const QUuid& uuid);

    static Result<Transaction, DecodingError> fromJson(Json::Value json, const Json::Path& path = {},
                                                       UnknownStatus unknownStatus = UnknownStatus::asFinal);
    QJsonObject toJson() const;
    QString description() const;
    friend bool operator==(const Transaction&, const Transaction&) = default;
};

} // namespace QM::API
