/*
 * Declares the charge request as plain value structs that mirror the JSON body key for key, with
 * one struct per nested object. Each struct has a toJson and a defaulted member-wise equality. A
 * request is built by filling these by value. Nothing here checks the strings, so empty or
 * malformed values pass straight into the JSON.
 */
#pragma once

#include <optional>

#include <QJsonObject>
#include <QString>

#include "Core/Decimal.h"
#include "Processors/Fiserv/FiservTTPTokenRequest.h"
#include "Processors/Namespace.h"

namespace QM::Processors {

// total is a Decimal, so the amount reaches the JSON only through Decimal's own conversion.
struct FiservTTPChargeRequestAmount {
    Decimal total;
    QString currency;
    QJsonObject toJson() const;
    friend bool operator==(const FiservTTPChargeRequestAmount&, const FiservTTPChargeRequestAmount&) = default;
};

// The card as read on the phone; its data is never logged.
struct FiservTTPChargeRequestSource {
    QString sourceType;
    QString generalCardData;
    QString paymentCardData;
    QString cardReaderId;
    QString cardReaderTransactionId;
    // Left unset, the key is dropped from the JSON; set, even to an empty string, it is written.
    std::optional<QString> appleTtpMerchantId;
    QJsonObject toJson() const;
    friend bool operator==(const FiservTTPChargeRequestSource&, const FiservTTPChargeRequestSource&) = default;
};

struct FiservTTPChargeRequestTransactionDetails {
    // Defaults to true, so a request built without touching it asks for capture.
    bool captureFlag = true;
    QString merchantOrderId;
    QString merchantTransactionId;
    QJsonObject toJson() const;
    friend bool operator==(const FiservTTPChargeRequestTransactionDetails&,
                           const FiservTTPChargeRequestTransactionDetails&) = default;
};

struct FiservTTPChargeRequestPosFeatures {
    QString pinAuthenticationCapability;
    QString terminalEntryCapability;
    QJsonObject toJson() const;
    friend bool operator==(const FiservTTPChargeRequestPosFeatures&,
                           const FiservTTPChargeRequestPosFeatures&) = default;
};

struct FiservTTPChargeRequestDataEntrySource {
    QString dataEntrySource;
    FiservTTPChargeRequestPosFeatures posFeatures;
    QJsonObject toJson() const;
    friend bool operator==(const FiservTTPChargeRequestDataEntrySource&,
                           const FiservTTPChargeRequestDataEntrySource&) = default;
};

struct FiservTTPChargeRequestTransactionInteraction {
    QString origin;
    QString posEntryMode;
    QString posConditionCode;
    // The member's type is the data entry source struct, and it is serialized under the
    // additionalPosInformation key.
    FiservTTPChargeRequestDataEntrySource additionalPosInformation;
    QJsonObject toJson() const;
    friend bool operator==(const FiservTTPChargeRequestTransactionInteraction&,
                           const FiservTTPChargeRequestTransactionInteraction&) = default;
};

struct FiservTTPChargeRequestAdditionalDataCommonProcessor {
    QString processorName;
    QString processingPlatform;
    QString settlementPlatform;
    QString priority;
    QJsonObject toJson() const;
    friend bool operator==(const FiservTTPChargeRequestAdditionalDataCommonProcessor&,
                           const FiservTTPChargeRequestAdditionalDataCommonProcessor&) = default;
};

struct FiservTTPChargeRequestAdditionalDataCommonProcessors {
    // This holds one processor object, not a list, even though its key reads "processors".
    FiservTTPChargeRequestAdditionalDataCommonProcessor processors;
    QJsonObject toJson() const;
    friend bool operator==(const FiservTTPChargeRequestAdditionalDataCommonProcessors&,
                           const FiservTTPChargeRequestAdditionalDataCommonProcessors&) = default;
};

struct FiservTTPChargeRequestAdditionalDataCommon {
    // This origin is a wrapper struct, unlike the string origin of the transaction interaction.
    FiservTTPChargeRequestAdditionalDataCommonProcessors origin;
    QJsonObject toJson() const;
    friend bool operator==(const FiservTTPChargeRequestAdditionalDataCommon&,
                           const FiservTTPChargeRequestAdditionalDataCommon&) = default;
};

// A card-present, captured contactless sale of one card read on the phone.
struct FiservTTPChargeRequest {
    FiservTTPChargeRequestAmount amount;
    FiservTTPChargeRequestSource source;
    FiservTTPChargeRequestTransactionDetails transactionDetails;
    FiservTTPChargeRequestTransactionInteraction transactionInteraction;
    // The type is shared with the token request, so changing it changes both request bodies.
    FiservTTPMerchantDetails merchantDetails;
    FiservTTPChargeRequestAdditionalDataCommon additionalDataCommon;

    QJsonObject toJson() const;
    // Equality compares every nested member, including the card data in source.
    friend bool operator==(const FiservTTPChargeRequest&, const FiservTTPChargeRequest&) = default;
};

} // namespace QM::Processors
