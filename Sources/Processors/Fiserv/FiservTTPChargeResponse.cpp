/*
 * Decodes the processor's charge answer from JSON, with one fromJson per struct. Each one hands
 * Json::fromFields the incoming value, the caller's path and a list of key-to-member pairs. In
 * every pair the key string equals the member name, but the key string is what gets looked up in
 * the JSON, so renaming a member without its key leaves decoding unchanged. Members whose type is
 * another response struct, or a list of one, have types that declare their own fromJson. Problems
 * are reported on the DecodingError side of the Result instead of as a value.
 */
#include "Processors/Fiserv/FiservTTPChargeResponse.h"

#include "Processors/Namespace.h"

namespace QM::Processors {

// Expiry month and year, bin, last4 and scheme all decode into strings, so an answer with "last4":
// "1234" fills last4 with that text unchanged.
Result<FiservTTPChargeResponseCard, DecodingError> FiservTTPChargeResponseCard::fromJson(Json::Value json,
                                                                                         const Json::Path& path) {
    using T = FiservTTPChargeResponseCard;
    return Json::fromFields(json, path, Json::field("expirationMonth", &T::expirationMonth),
                            Json::field("expirationYear", &T::expirationYear), Json::field("bin", &T::bin),
                            Json::field("last4", &T::last4), Json::field("scheme", &T::scheme));
}

// card is the only nested object here; emvData and generalCardData are read as plain strings with
// no parsing of their contents.
Result<FiservTTPChargeResponseSource, DecodingError> FiservTTPChargeResponseSource::fromJson(Json::Value json,
                                                                                             const Json::Path& path) {
    using T = FiservTTPChargeResponseSource;
    return Json::fromFields(json, path, Json::field("sourceType", &T::sourceType), Json::field("card", &T::card),
                            Json::field("emvData", &T::emvData), Json::field("generalCardData", &T::generalCardData));
}

// total is the one Decimal member in the whole response tree; currency stays a string.
Result<FiservTTPChargeResponseApprovedAmount, DecodingError>
FiservTTPChargeResponseApprovedAmount::fromJson(Json::Value json, const Json::Path& path) {
    using T = FiservTTPChargeResponseApprovedAmount;
    return Json::fromFields(json, path, Json::field("total", &T::total), Json::field("currency", &T::currency));
}

// Three flags, each read as an optional boolean on its own, so one may be present while the others
// are not.
Result<FiservTTPChargeResponseProcessorResponseIndicators, DecodingError>
FiservTTPChargeResponseProcessorResponseIndicators::fromJson(Json::Value json, const Json::Path& path) {
    using T = FiservTTPChargeResponseProcessorResponseIndicators;
    return Json::fromFields(json, path, Json::field("alternateRouteDebitIndicator", &T::alternateRouteDebitIndicator),
                            Json::field("signatureLineIndicator", &T::signatureLineIndicator),
                            Json::field("signatureDebitRouteIndicator", &T::signatureDebitRouteIndicator));
}

Result<FiservTTPChargeResponseBankAssociationDetails, DecodingError>
FiservTTPChargeResponseBankAssociationDetails::fromJson(Json::Value json, const Json::Path& path) {
    using T = FiservTTPChargeResponseBankAssociationDetails;
    // Reads only associationResponseCode from this object; any other key in it is not mapped to a
    // member.
    return Json::fromFields(json, path, Json::field("associationResponseCode", &T::associationResponseCode));
}

Result<FiservTTPChargeResponseAdditionalInfo, DecodingError>
FiservTTPChargeResponseAdditionalInfo::fromJson(Json::Value json, const Json::Path& path) {
    using T = FiservTTPChargeResponseAdditionalInfo;
    // Each element of the additionalInfo list decodes through this, as a name and value pair that
    // are both strings.
    return Json::fromFields(json, path, Json::field("name", &T::name), Json::field("value", &T::value));
}

Result<FiservTTPChargeResponseProcessorResponseDetails, DecodingError>
FiservTTPChargeResponseProcessorResponseDetails::fromJson(Json::Value json, const Json::Path& path) {
    using T = FiservTTPChargeResponseProcessorResponseDetails;
    // This is the widest object in the receipt, with fourteen keys. Three of them are nested
    // (responseIndicators, bankAssociationDetails and the additionalInfo list); the other eleven,
    // approvalStatus and responseCode among them, are strings.
    return Json::fromFields(
        json, path, Json::field("approvalStatus", &T::approvalStatus), Json::field("approvalCode", &T::approvalCode),
        Json::field("referenceNumber", &T::referenceNumber), Json::field("processor", &T::processor),
        Json::field("host", &T::host), Json::field("networkRouted", &T::networkRouted),
        Json::field("networkInternationalId", &T::networkInternationalId),
        Json::field("responseCode", &T::responseCode), Json::field("responseMessage", &T::responseMessage),
        Json::field("hostResponseCode", &T::hostResponseCode),
        Json::field("hostResponseMessage", &T::hostResponseMessage),
        Json::field("responseIndicators", &T::responseIndicators),
        Json::field("bankAssociationDetails", &T::bankAssociationDetails),
        Json::field("additionalInfo", &T::additionalInfo));
}

Result<FiservTTPChargeResponsePaymentReceipt, DecodingError>
FiservTTPChargeResponsePaymentReceipt::fromJson(Json::Value json, const Json::Path& path) {
    using T = FiservTTPChargeResponsePaymentReceipt;
    // Groups the approved amount with the processor's response details, each a nested struct with
    // its own fromJson.
    return Json::fromFields(json, path, Json::field("approvedAmount", &T::approvedAmount),
                            Json::field("processorResponseDetails", &T::processorResponseDetails));
}

Result<FiservTTPChargeResponseTransactionDetails, DecodingError>
FiservTTPChargeResponseTransactionDetails::fromJson(Json::Value json, const Json::Path& path) {
    using T = FiservTTPChargeResponseTransactionDetails;
    // captureFlag, authentication3DS and createToken are read as booleans; the other five keys,
    // including both merchant ids and the retrieval reference number, are read as strings.
    return Json::fromFields(
        json, path, Json::field("captureFlag", &T::captureFlag),
        Json::field("transactionCaptureType", &T::transactionCaptureType),
        Json::field("authentication3DS", &T::authentication3DS), Json::field("processingCode", &T::processingCode),
        Json::field("merchantTransactionId", &T::merchantTransactionId),
        Json::field("merchantOrderId", &T::merchantOrderId), Json::field("createToken", &T::createToken),
        Json::field("retrievalReferenceNumber", &T::retrievalReferenceNumber));
}

Result<FiservTTPChargeResponsePosFeatures, DecodingError>
FiservTTPChargeResponsePosFeatures::fromJson(Json::Value json, const Json::Path& path) {
    using T = FiservTTPChargeResponsePosFeatures;
    // The same two keys as the request's posFeatures, decoded into a separate type whose members
    // are optional.
    return Json::fromFields(json, path, Json::field("pinAuthenticationCapability", &T::pinAuthenticationCapability),
                            Json::field("terminalEntryCapability", &T::terminalEntryCapability));
}

Result<FiservTTPChargeResponseAdditionalPosInformation, DecodingError>
FiservTTPChargeResponseAdditionalPosInformation::fromJson(Json::Value json, const Json::Path& path) {
    using T = FiservTTPChargeResponseAdditionalPosInformation;
    // stan and dataEntrySource are strings beside the nested posFeatures object, two levels under
    // transactionInteraction.
    return Json::fromFields(json, path, Json::field("stan", &T::stan),
                            Json::field("dataEntrySource", &T::dataEntrySource),
                            Json::field("posFeatures", &T::posFeatures));
}

Result<FiservTTPChargeResponseTransactionInteraction, DecodingError>
FiservTTPChargeResponseTransactionInteraction::fromJson(Json::Value json, const Json::Path& path) {
    using T = FiservTTPChargeResponseTransactionInteraction;
    // Besides posEntryMode and posConditionCode, the answer may carry host variants of both, and
    // these land in their own members rather than overwriting the first two.
    return Json::fromFields(
        json, path, Json::field("posEntryMode", &T::posEntryMode),
        Json::field("posConditionCode", &T::posConditionCode),
        Json::field("additionalPosInformation", &T::additionalPosInformation),
        Json::field("authorizationCharacteristicsIndicator", &T::authorizationCharacteristicsIndicator),
        Json::field("hostPosEntryMode", &T::hostPosEntryMode),
        Json::field("hostPosConditionCode", &T::hostPosConditionCode));
}

Result<FiservTTPChargeResponseMerchantDetails, DecodingError>
FiservTTPChargeResponseMerchantDetails::fromJson(Json::Value json, const Json::Path& path) {
    using T = FiservTTPChargeResponseMerchantDetails;
    // Three string keys and no nested objects; this type belongs to the response and is not the
    // request's merchant details type.
    return Json::fromFields(json, path, Json::field("tokenType", &T::tokenType),
                            Json::field("terminalId", &T::terminalId), Json::field("merchantId", &T::merchantId));
}

Result<FiservTTPChargeResponseNetwork, DecodingError> FiservTTPChargeResponseNetwork::fromJson(Json::Value json,
                                                                                               const Json::Path& path) {
    using T = FiservTTPChargeResponseNetwork;
    // This network is a string inside the object that networkDetails holds under its own network
    // key, so the full path is networkDetails.network.network.
    return Json::fromFields(json, path, Json::field("network", &T::network),
                            Json::field("cardAuthenticationResultCode", &T::cardAuthenticationResultCode));
}

Result<FiservTTPChargeResponseNetworkDetails, DecodingError>
FiservTTPChargeResponseNetworkDetails::fromJson(Json::Value json, const Json::Path& path) {
    using T = FiservTTPChargeResponseNetworkDetails;
    // network is the nested object decoded above; the four result and identifier codes stay
    // strings.
    return Json::fromFields(
        json, path, Json::field("network", &T::network), Json::field("networkResponseCode", &T::networkResponseCode),
        Json::field("cardLevelResultCode", &T::cardLevelResultCode), Json::field("validationCode", &T::validationCode),
        Json::field("transactionIdentifier", &T::transactionIdentifier));
}

Result<FiservTTPChargeResponseDebitPinlessIndicator, DecodingError>
FiservTTPChargeResponseDebitPinlessIndicator::fromJson(Json::Value json, const Json::Path& path) {
    using T = FiservTTPChargeResponseDebitPinlessIndicator;
    // One element of the debitPinlessIndicator list in cardDetails, with both keys read as
    // strings.
    return Json::fromFields(json, path, Json::field("debitNetworkId", &T::debitNetworkId),
                            Json::field("pinnedPOS", &T::pinnedPOS));
}

Result<FiservTTPChargeResponseCardDetails, DecodingError>
FiservTTPChargeResponseCardDetails::fromJson(Json::Value json, const Json::Path& path) {
    using T = FiservTTPChargeResponseCardDetails;
    // Thirty-two keys, all strings except debitPinlessIndicator, which is a list of the nested
    // objects above. Numeric-looking values such as binLength, issuerUpdateYear and panLengthMax
    // are still read as strings, so they reach callers as text.
    return Json::fromFields(
        json, path, Json::field("recordType", &T::recordType), Json::field("lowBin", &T::lowBin),
        Json::field("highBin", &T::highBin), Json::field("binLength", &T::binLength),
        Json::field("binDetailPan", &T::binDetailPan), Json::field("issuerBankName", &T::issuerBankName),
        Json::field("countryCode", &T::countryCode), Json::field("detailedCardProduct", &T::detailedCardProduct),
        Json::field("detailedCardIndicator", &T::detailedCardIndicator),
        Json::field("pinSignatureCapability", &T::pinSignatureCapability),
        Json::field("issuerUpdateYear", &T::issuerUpdateYear), Json::field("issuerUpdateMonth", &T::issuerUpdateMonth),
        Json::field("issuerUpdateDay", &T::issuerUpdateDay), Json::field("regulatorIndicator", &T::regulatorIndicator),
        Json::field("cardClass", &T::cardClass), Json::field("debitPinlessIndicator", &T::debitPinlessIndicator),
        Json::field("nonMoneyTransferOCTsDomestic", &T::nonMoneyTransferOCTsDomestic),
        Json::field("nonMoneyTransferOCTsCrossBorder", &T::nonMoneyTransferOCTsCrossBorder),
        Json::field("onlineGamblingOCTsDomestic", &T::onlineGamblingOCTsDomestic),
        Json::field("onlineGamblingOCTsCrossBorder", &T::onlineGamblingOCTsCrossBorder),
        Json::field("moneyTransferOCTsDomestic", &T::moneyTransferOCTsDomestic),
        Json::field("moneyTransferOCTsCrossBorder", &T::moneyTransferOCTsCrossBorder),
        Json::field("fastFundsDomesticMoneyTransfer", &T::fastFundsDomesticMoneyTransfer),
        Json::field("fastFundsCrossBorderMoneyTransfer", &T::fastFundsCrossBorderMoneyTransfer),
        Json::field("fastFundsDomesticNonMoneyTransfer", &T::fastFundsDomesticNonMoneyTransfer),
        Json::field("fastFundsCrossBorderNonMoneyTransfer", &T::fastFundsCrossBorderNonMoneyTransfer),
        Json::field("fastFundsDomesticGambling", &T::fastFundsDomesticGambling),
        Json::field("fastFundsCrossBorderGambling", &T::fastFundsCrossBorderGambling),
        Json::field("productId", &T::productId), Json::field("accountFundSource", &T::accountFundSource),
        Json::field("panLengthMin", &T::panLengthMin), Json::field("panLengthMax", &T::panLengthMax));
}

Result<FiservTTPChargeResponse, DecodingError> FiservTTPChargeResponse::fromJson(Json::Value json,
                                                                                 const Json::Path& path) {
    using T = FiservTTPChargeResponse;
    // The top of the tree has eight keys, each a nested object. For example, a body of
    // {"paymentReceipt":{"approvedAmount":{"currency":"USD"}}} yields
    // paymentReceipt.approvedAmount.currency equal to "USD".
    return Json::fromFields(
        json, path, Json::field("gatewayResponse", &T::gatewayResponse), Json::field("source", &T::source),
        Json::field("paymentReceipt", &T::paymentReceipt), Json::field("transactionDetails", &T::transactionDetails),
        Json::field("transactionInteraction", &T::transactionInteraction),
        Json::field("merchantDetails", &T::merchantDetails), Json::field("networkDetails", &T::networkDetails),
        Json::field("cardDetails", &T::cardDetails));
}

} // namespace QM::Processors
