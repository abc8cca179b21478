/*
 * Serializes a charge request into the nested JSON body the processor takes. Each struct writes
 * its own object and embeds its children's toJson results under fixed keys. Every member is
 * written even when its string is empty; appleTtpMerchantId is the only exception.
 */
#include "Processors/Fiserv/FiservTTPChargeRequest.h"

#include "Processors/Namespace.h"

namespace QM::Processors {

// The total goes through Decimal's own toJson, so its JSON form is decided there, not here.
QJsonObject FiservTTPChargeRequestAmount::toJson() const {
    return {{QStringLiteral("total"), total.toJson()}, {QStringLiteral("currency"), currency}};
}

QJsonObject FiservTTPChargeRequestSource::toJson() const {
    QJsonObject json{{QStringLiteral("sourceType"), sourceType},
                     {QStringLiteral("generalCardData"), generalCardData},
                     {QStringLiteral("paymentCardData"), paymentCardData},
                     {QStringLiteral("cardReaderId"), cardReaderId},
                     {QStringLiteral("cardReaderTransactionId"), cardReaderTransactionId}};
    // An unset merchant id leaves the key out entirely rather than writing null; a set but empty
    // one is still written.
    if (appleTtpMerchantId) json.insert(QStringLiteral("appleTtpMerchantId"), *appleTtpMerchantId);
    return json;
}

QJsonObject FiservTTPChargeRequestTransactionDetails::toJson() const {
    // captureFlag is written as a JSON boolean and the two merchant ids as strings.
    return {{QStringLiteral("captureFlag"), captureFlag},
            {QStringLiteral("merchantOrderId"), merchantOrderId},
            {QStringLiteral("merchantTransactionId"), merchantTransactionId}};
}

QJsonObject FiservTTPChargeRequestPosFeatures::toJson() const {
    return {{QStringLiteral("pinAuthenticationCapability"), pinAuthenticationCapability},
            {QStringLiteral("terminalEntryCapability"), terminalEntryCapability}};
}

QJsonObject FiservTTPChargeRequestDataEntrySource::toJson() const {
    return {{QStringLiteral("dataEntrySource"), dataEntrySource},
            {QStringLiteral("posFeatures"), posFeatures.toJson()}};
}

// The data entry source is nested under additionalPosInformation, which gives
// transactionInteraction.additionalPosInformation.posFeatures.terminalEntryCapability as the
// deepest path in this branch.
QJsonObject FiservTTPChargeRequestTransactionInteraction::toJson() const {
    return {{QStringLiteral("origin"), origin},
            {QStringLiteral("posEntryMode"), posEntryMode},
            {QStringLiteral("posConditionCode"), posConditionCode},
            {QStringLiteral("additionalPosInformation"), additionalPosInformation.toJson()}};
}

QJsonObject FiservTTPChargeRequestAdditionalDataCommonProcessor::toJson() const {
    return {{QStringLiteral("processorName"), processorName},
            {QStringLiteral("processingPlatform"), processingPlatform},
            {QStringLiteral("settlementPlatform"), settlementPlatform},
            {QStringLiteral("priority"), priority}};
}

// Three levels of one-key wrapping end in additionalDataCommon.origin.processors.processorName.
QJsonObject FiservTTPChargeRequestAdditionalDataCommonProcessors::toJson() const {
    return {{QStringLiteral("processors"), processors.toJson()}};
}

QJsonObject FiservTTPChargeRequestAdditionalDataCommon::toJson() const {
    return {{QStringLiteral("origin"), origin.toJson()}};
}

// merchantDetails is serialized by the type it shares with the token request.
QJsonObject FiservTTPChargeRequest::toJson() const {
    return {{QStringLiteral("amount"), amount.toJson()},
            {QStringLiteral("source"), source.toJson()},
            {QStringLiteral("transactionDetails"), transactionDetails.toJson()},
            {QStringLiteral("transactionInteraction"), transactionInteraction.toJson()},
            {QStringLiteral("merchantDetails"), merchantDetails.toJson()},
            {QStringLiteral("additionalDataCommon"), additionalDataCommon.toJson()}};
}

} // namespace QM::Processors
