#include "Processors/Fiserv/FiservTTPChargeResponse.h"

#include "Processors/Fiserv/FiservTTPWire.h"

namespace QM {

Result<FiservTTPChargeResponseCard, DecodingError> FiservTTPChargeResponseCard::fromJson(const QJsonValue& json, const QString& path) {
    Json::Reader r(json, path);
    FiservTTPChargeResponseCard value;
    value.expirationMonth = r.optionalString(QStringLiteral("expirationMonth"));
    value.expirationYear = r.optionalString(QStringLiteral("expirationYear"));
    value.bin = r.optionalString(QStringLiteral("bin"));
    value.last4 = r.optionalString(QStringLiteral("last4"));
    value.scheme = r.optionalString(QStringLiteral("scheme"));
    return r.finish(std::move(value));
}

Result<FiservTTPChargeResponseSource, DecodingError> FiservTTPChargeResponseSource::fromJson(const QJsonValue& json, const QString& path) {
    Json::Reader r(json, path);
    FiservTTPChargeResponseSource value;
    value.sourceType = r.optionalString(QStringLiteral("sourceType"));
    value.card = r.optionalModel<FiservTTPChargeResponseCard>(QStringLiteral("card"));
    value.emvData = r.optionalString(QStringLiteral("emvData"));
    value.generalCardData = r.optionalString(QStringLiteral("generalCardData"));
    return r.finish(std::move(value));
}

Result<FiservTTPChargeResponseApprovedAmount, DecodingError> FiservTTPChargeResponseApprovedAmount::fromJson(const QJsonValue& json, const QString& path) {
    Json::Reader r(json, path);
    FiservTTPChargeResponseApprovedAmount value;
    value.total = FiservTTPWire::optionalNumber(r, QStringLiteral("total"));
    value.currency = r.optionalString(QStringLiteral("currency"));
    return r.finish(std::move(value));
}

Result<FiservTTPChargeResponseProcessorResponseIndicators, DecodingError> FiservTTPChargeResponseProcessorResponseIndicators::fromJson(const QJsonValue& json, const QString& path) {
    Json::Reader r(json, path);
    FiservTTPChargeResponseProcessorResponseIndicators value;
    value.alternateRouteDebitIndicator = r.optionalBoolean(QStringLiteral("alternateRouteDebitIndicator"));
    value.signatureLineIndicator = r.optionalBoolean(QStringLiteral("signatureLineIndicator"));
    value.signatureDebitRouteIndicator = r.optionalBoolean(QStringLiteral("signatureDebitRouteIndicator"));
    return r.finish(std::move(value));
}

Result<FiservTTPChargeResponseBankAssociationDetails, DecodingError> FiservTTPChargeResponseBankAssociationDetails::fromJson(const QJsonValue& json, const QString& path) {
    Json::Reader r(json, path);
    FiservTTPChargeResponseBankAssociationDetails value;
    value.associationResponseCode = r.optionalString(QStringLiteral("associationResponseCode"));
    return r.finish(std::move(value));
}

Result<FiservTTPChargeResponseAdditionalInfo, DecodingError> FiservTTPChargeResponseAdditionalInfo::fromJson(const QJsonValue& json, const QString& path) {
    Json::Reader r(json, path);
    FiservTTPChargeResponseAdditionalInfo value;
    value.name = r.optionalString(QStringLiteral("name"));
    value.value = r.optionalString(QStringLiteral("value"));
    return r.finish(std::move(value));
}

Result<FiservTTPChargeResponseProcessorResponseDetails, DecodingError> FiservTTPChargeResponseProcessorResponseDetails::fromJson(const QJsonValue& json, const QString& path) {
    Json::Reader r(json, path);
    FiservTTPChargeResponseProcessorResponseDetails value;
    value.approvalStatus = r.optionalString(QStringLiteral("approvalStatus"));
    value.approvalCode = r.optionalString(QStringLiteral("approvalCode"));
    value.referenceNumber = r.optionalString(QStringLiteral("referenceNumber"));
    value.processor = r.optionalString(QStringLiteral("processor"));
    value.host = r.optionalString(QStringLiteral("host"));
    value.networkRouted = r.optionalString(QStringLiteral("networkRouted"));
    value.networkInternationalId = r.optionalString(QStringLiteral("networkInternationalId"));
    value.responseCode = r.optionalString(QStringLiteral("responseCode"));
    value.responseMessage = r.optionalString(QStringLiteral("responseMessage"));
    value.hostResponseCode = r.optionalString(QStringLiteral("hostResponseCode"));
    value.hostResponseMessage = r.optionalString(QStringLiteral("hostResponseMessage"));
    value.responseIndicators = r.optionalModel<FiservTTPChargeResponseProcessorResponseIndicators>(QStringLiteral("responseIndicators"));
    value.bankAssociationDetails = r.optionalModel<FiservTTPChargeResponseBankAssociationDetails>(QStringLiteral("bankAssociationDetails"));
    value.additionalInfo = r.optionalList<FiservTTPChargeResponseAdditionalInfo>(QStringLiteral("additionalInfo"));
    return r.finish(std::move(value));
}

Result<FiservTTPChargeResponsePaymentReceipt, DecodingError> FiservTTPChargeResponsePaymentReceipt::fromJson(const QJsonValue& json, const QString& path) {
    Json::Reader r(json, path);
    FiservTTPChargeResponsePaymentReceipt value;
    value.approvedAmount = r.optionalModel<FiservTTPChargeResponseApprovedAmount>(QStringLiteral("approvedAmount"));
    value.processorResponseDetails = r.optionalModel<FiservTTPChargeResponseProcessorResponseDetails>(QStringLiteral("processorResponseDetails"));
    return r.finish(std::move(value));
}

Result<FiservTTPChargeResponseTransactionDetails, DecodingError> FiservTTPChargeResponseTransactionDetails::fromJson(const QJsonValue& json, const QString& path) {
    Json::Reader r(json, path);
    FiservTTPChargeResponseTransactionDetails value;
    value.captureFlag = r.optionalBoolean(QStringLiteral("captureFlag"));
    value.transactionCaptureType = r.optionalString(QStringLiteral("transactionCaptureType"));
    value.authentication3DS = r.optionalBoolean(QStringLiteral("authentication3DS"));
    value.processingCode = r.optionalString(QStringLiteral("processingCode"));
    value.merchantTransactionId = r.optionalString(QStringLiteral("merchantTransactionId"));
    value.merchantOrderId = r.optionalString(QStringLiteral("merchantOrderId"));
    value.createToken = r.optionalBoolean(QStringLiteral("createToken"));
    value.retrievalReferenceNumber = r.optionalString(QStringLiteral("retrievalReferenceNumber"));
    return r.finish(std::move(value));
}

Result<FiservTTPChargeResponsePosFeatures, DecodingError> FiservTTPChargeResponsePosFeatures::fromJson(const QJsonValue& json, const QString& path) {
    Json::Reader r(json, path);
    FiservTTPChargeResponsePosFeatures value;
    value.pinAuthenticationCapability = r.optionalString(QStringLiteral("pinAuthenticationCapability"));
    value.terminalEntryCapability = r.optionalString(QStringLiteral("terminalEntryCapability"));
    return r.finish(std::move(value));
}

Result<FiservTTPChargeResponseAdditionalPosInformation, DecodingError> FiservTTPChargeResponseAdditionalPosInformation::fromJson(const QJsonValue& json, const QString& path) {
    Json::Reader r(json, path);
    FiservTTPChargeResponseAdditionalPosInformation value;
    value.stan = r.optionalString(QStringLiteral("stan"));
    value.dataEntrySource = r.optionalString(QStringLiteral("dataEntrySource"));
    value.posFeatures = r.optionalModel<FiservTTPChargeResponsePosFeatures>(QStringLiteral("posFeatures"));
    return r.finish(std::move(value));
}

Result<FiservTTPChargeResponseTransactionInteraction, DecodingError> FiservTTPChargeResponseTransactionInteraction::fromJson(const QJsonValue& json, const QString& path) {
    Json::Reader r(json, path);
    FiservTTPChargeResponseTransactionInteraction value;
    value.posEntryMode = r.optionalString(QStringLiteral("posEntryMode"));
    value.posConditionCode = r.optionalString(QStringLiteral("posConditionCode"));
    value.additionalPosInformation = r.optionalModel<FiservTTPChargeResponseAdditionalPosInformation>(QStringLiteral("additionalPosInformation"));
    value.authorizationCharacteristicsIndicator = r.optionalString(QStringLiteral("authorizationCharacteristicsIndicator"));
    value.hostPosEntryMode = r.optionalString(QStringLiteral("hostPosEntryMode"));
    value.hostPosConditionCode = r.optionalString(QStringLiteral("hostPosConditionCode"));
    return r.finish(std::move(value));
}

Result<FiservTTPChargeResponseMerchantDetails, DecodingError> FiservTTPChargeResponseMerchantDetails::fromJson(const QJsonValue& json, const QString& path) {
    Json::Reader r(json, path);
    FiservTTPChargeResponseMerchantDetails value;
    value.tokenType = r.optionalString(QStringLiteral("tokenType"));
    value.terminalId = r.optionalString(QStringLiteral("terminalId"));
    value.merchantId = r.optionalString(QStringLiteral("merchantId"));
    return r.finish(std::move(value));
}

Result<FiservTTPChargeResponseNetwork, DecodingError> FiservTTPChargeResponseNetwork::fromJson(const QJsonValue& json, const QString& path) {
    Json::Reader r(json, path);
    FiservTTPChargeResponseNetwork value;
    value.network = r.optionalString(QStringLiteral("network"));
    value.cardAuthenticationResultCode = r.optionalString(QStringLiteral("cardAuthenticationResultCode"));
    return r.finish(std::move(value));
}

Result<FiservTTPChargeResponseNetworkDetails, DecodingError> FiservTTPChargeResponseNetworkDetails::fromJson(const QJsonValue& json, const QString& path) {
    Json::Reader r(json, path);
    FiservTTPChargeResponseNetworkDetails value;
    value.network = r.optionalModel<FiservTTPChargeResponseNetwork>(QStringLiteral("network"));
    value.networkResponseCode = r.optionalString(QStringLiteral("networkResponseCode"));
    value.cardLevelResultCode = r.optionalString(QStringLiteral("cardLevelResultCode"));
    value.validationCode = r.optionalString(QStringLiteral("validationCode"));
    value.transactionIdentifier = r.optionalString(QStringLiteral("transactionIdentifier"));
    return r.finish(std::move(value));
}

Result<FiservTTPChargeResponseDebitPinlessIndicator, DecodingError> FiservTTPChargeResponseDebitPinlessIndicator::fromJson(const QJsonValue& json, const QString& path) {
    Json::Reader r(json, path);
    FiservTTPChargeResponseDebitPinlessIndicator value;
    value.debitNetworkId = r.optionalString(QStringLiteral("debitNetworkId"));
    value.pinnedPOS = r.optionalString(QStringLiteral("pinnedPOS"));
    return r.finish(std::move(value));
}

Result<FiservTTPChargeResponseCardDetails, DecodingError> FiservTTPChargeResponseCardDetails::fromJson(const QJsonValue& json, const QString& path) {
    Json::Reader r(json, path);
    FiservTTPChargeResponseCardDetails value;
    value.recordType = r.optionalString(QStringLiteral("recordType"));
    value.lowBin = r.optionalString(QStringLiteral("lowBin"));
    value.highBin = r.optionalString(QStringLiteral("highBin"));
    value.binLength = r.optionalString(QStringLiteral("binLength"));
    value.binDetailPan = r.optionalString(QStringLiteral("binDetailPan"));
    value.issuerBankName = r.optionalString(QStringLiteral("issuerBankName"));
    value.countryCode = r.optionalString(QStringLiteral("countryCode"));
    value.detailedCardProduct = r.optionalString(QStringLiteral("detailedCardProduct"));
    value.detailedCardIndicator = r.optionalString(QStringLiteral("detailedCardIndicator"));
    value.pinSignatureCapability = r.optionalString(QStringLiteral("pinSignatureCapability"));
    value.issuerUpdateYear = r.optionalString(QStringLiteral("issuerUpdateYear"));
    value.issuerUpdateMonth = r.optionalString(QStringLiteral("issuerUpdateMonth"));
    value.issuerUpdateDay = r.optionalString(QStringLiteral("issuerUpdateDay"));
    value.regulatorIndicator = r.optionalString(QStringLiteral("regulatorIndicator"));
    value.cardClass = r.optionalString(QStringLiteral("cardClass"));
    value.debitPinlessIndicator = r.optionalList<FiservTTPChargeResponseDebitPinlessIndicator>(QStringLiteral("debitPinlessIndicator"));
    value.nonMoneyTransferOCTsDomestic = r.optionalString(QStringLiteral("nonMoneyTransferOCTsDomestic"));
    value.nonMoneyTransferOCTsCrossBorder = r.optionalString(QStringLiteral("nonMoneyTransferOCTsCrossBorder"));
    value.onlineGamblingOCTsDomestic = r.optionalString(QStringLiteral("onlineGamblingOCTsDomestic"));
    value.onlineGamblingOCTsCrossBorder = r.optionalString(QStringLiteral("onlineGamblingOCTsCrossBorder"));
    value.moneyTransferOCTsDomestic = r.optionalString(QStringLiteral("moneyTransferOCTsDomestic"));
    value.moneyTransferOCTsCrossBorder = r.optionalString(QStringLiteral("moneyTransferOCTsCrossBorder"));
    value.fastFundsDomesticMoneyTransfer = r.optionalString(QStringLiteral("fastFundsDomesticMoneyTransfer"));
    value.fastFundsCrossBorderMoneyTransfer = r.optionalString(QStringLiteral("fastFundsCrossBorderMoneyTransfer"));
    value.fastFundsDomesticNonMoneyTransfer = r.optionalString(QStringLiteral("fastFundsDomesticNonMoneyTransfer"));
    value.fastFundsCrossBorderNonMoneyTransfer = r.optionalString(QStringLiteral("fastFundsCrossBorderNonMoneyTransfer"));
    value.fastFundsDomesticGambling = r.optionalString(QStringLiteral("fastFundsDomesticGambling"));
    value.fastFundsCrossBorderGambling = r.optionalString(QStringLiteral("fastFundsCrossBorderGambling"));
    value.productId = r.optionalString(QStringLiteral("productId"));
    value.accountFundSource = r.optionalString(QStringLiteral("accountFundSource"));
    value.panLengthMin = r.optionalString(QStringLiteral("panLengthMin"));
    value.panLengthMax = r.optionalString(QStringLiteral("panLengthMax"));
    return r.finish(std::move(value));
}

Result<FiservTTPChargeResponse, DecodingError> FiservTTPChargeResponse::fromJson(const QJsonValue& json, const QString& path) {
    Json::Reader r(json, path);
    FiservTTPChargeResponse value;
    value.gatewayResponse = r.optionalModel<FiservTTPChargeResponseGatewayResponse>(QStringLiteral("gatewayResponse"));
    value.source = r.optionalModel<FiservTTPChargeResponseSource>(QStringLiteral("source"));
    value.paymentReceipt = r.optionalModel<FiservTTPChargeResponsePaymentReceipt>(QStringLiteral("paymentReceipt"));
    value.transactionDetails = r.optionalModel<FiservTTPChargeResponseTransactionDetails>(QStringLiteral("transactionDetails"));
    value.transactionInteraction = r.optionalModel<FiservTTPChargeResponseTransactionInteraction>(QStringLiteral("transactionInteraction"));
    value.merchantDetails = r.optionalModel<FiservTTPChargeResponseMerchantDetails>(QStringLiteral("merchantDetails"));
    value.networkDetails = r.optionalModel<FiservTTPChargeResponseNetworkDetails>(QStringLiteral("networkDetails"));
    value.cardDetails = r.optionalModel<FiservTTPChargeResponseCardDetails>(QStringLiteral("cardDetails"));
    return r.finish(std::move(value));
}

} // namespace QM
