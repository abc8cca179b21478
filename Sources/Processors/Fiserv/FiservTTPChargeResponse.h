/*
 * Declares the charge response as a tree of value structs, one for each JSON object the processor
 * returns, rooted at FiservTTPChargeResponse. Every member of every struct is a std::optional, so
 * a decoded response can hold any subset of the answer. Callers must therefore check each level
 * before reading the one below it. Each struct pairs a static fromJson, whose path defaults to
 * empty, with defaulted member-wise equality that also compares nested optionals and lists. Lists
 * appear only twice, for additionalInfo and debitPinlessIndicator.
 */
#pragma once

#include <optional>

#include <QJsonValue>
#include <QList>
#include <QString>

#include "Core/Decimal.h"
#include "Core/Json.h"
#include <Quillmark/Result.h>
#include "Processors/Fiserv/FiservTTPChargeResponseGatewayResponse.h"
#include "Processors/Namespace.h"

namespace QM::Processors {

struct FiservTTPChargeResponseCard {
    // The card is identified only partly, by bin and last4; no member holds a full card number.
    std::optional<QString> expirationMonth;
    std::optional<QString> expirationYear;
    std::optional<QString> bin;
    std::optional<QString> last4;
    std::optional<QString> scheme;

    static Result<FiservTTPChargeResponseCard, DecodingError> fromJson(Json::Value json, const Json::Path& path = {});
    friend bool operator==(const FiservTTPChargeResponseCard&, const FiservTTPChargeResponseCard&) = default;
};

struct FiservTTPChargeResponseSource {
    std::optional<QString> sourceType;
    std::optional<FiservTTPChargeResponseCard> card;
    // emvData and generalCardData are opaque strings; nothing in this header parses them.
    std::optional<QString> emvData;
    std::optional<QString> generalCardData;

    static Result<FiservTTPChargeResponseSource, DecodingError> fromJson(Json::Value json, const Json::Path& path = {});
    friend bool operator==(const FiservTTPChargeResponseSource&, const FiservTTPChargeResponseSource&) = default;
};

struct FiservTTPChargeResponseApprovedAmount {
    // Kept as a Decimal like the request's total, so the approved and requested amounts can be
    // compared without a floating conversion.
    std::optional<Decimal> total;
    std::optional<QString> currency;

    static Result<FiservTTPChargeResponseApprovedAmount, DecodingError> fromJson(Json::Value json,
                                                                                 const Json::Path& path = {});
    friend bool operator==(const FiservTTPChargeResponseApprovedAmount&,
                           const FiservTTPChargeResponseApprovedAmount&) = default;
};

struct FiservTTPChargeResponseProcessorResponseIndicators {
    // Each flag has three states: absent, false or true.
    std::optional<bool> alternateRouteDebitIndicator;
    std::optional<bool> signatureLineIndicator;
    std::optional<bool> signatureDebitRouteIndicator;

    static Result<FiservTTPChargeResponseProcessorResponseIndicators, DecodingError>
    fromJson(Json::Value json, const Json::Path& path = {});
    friend bool operator==(const FiservTTPChargeResponseProcessorResponseIndicators&,
                           const FiservTTPChargeResponseProcessorResponseIndicators&) = default;
};

struct FiservTTPChargeResponseBankAssociationDetails {
    std::optional<QString> associationResponseCode;

    static Result<FiservTTPChargeResponseBankAssociationDetails, DecodingError> fromJson(Json::Value json,
                                                                                         const Json::Path& path = {});
    friend bool operator==(const FiservTTPChargeResponseBankAssociationDetails&,
                           const FiservTTPChargeResponseBankAssociationDetails&) = default;
};

struct FiservTTPChargeResponseAdditionalInfo {
    // One entry in the additionalInfo list, a free name and value pair; this header fixes no set
    // of names.
    std::optional<QString> name;
    std::optional<QString> value;

    static Result<FiservTTPChargeResponseAdditionalInfo, DecodingError> fromJson(Json::Value json,
                                                                                 const Json::Path& path = {});
    friend bool operator==(const FiservTTPChargeResponseAdditionalInfo&,
                           const FiservTTPChargeResponseAdditionalInfo&) = default;
};

struct FiservTTPChargeResponseProcessorResponseDetails {
    // approvalStatus is a string, not an enum, so any status text decodes and callers compare it
    // as text.
    std::optional<QString> approvalStatus;
    std::optional<QString> approvalCode;
    std::optional<QString> referenceNumber;
    std::optional<QString> processor;
    std::optional<QString> host;
    std::optional<QString> networkRouted;
    std::optional<QString> networkInternationalId;
    std::optional<QString> responseCode;
    std::optional<QString> responseMessage;
    std::optional<QString> hostResponseCode;
    std::optional<QString> hostResponseMessage;
    // additionalInfo is an optional list, so a missing list (nullopt) and an empty list are
    // different states.
    std::optional<FiservTTPChargeResponseProcessorResponseIndicators> responseIndicators;
    std::optional<FiservTTPChargeResponseBankAssociationDetails> bankAssociationDetails;
    std::optional<QList<FiservTTPChargeResponseAdditionalInfo>> additionalInfo;

    static Result<FiservTTPChargeResponseProcessorResponseDetails, DecodingError> fromJson(Json::Value json,
                                                                                           const Json::Path& path = {});
    friend bool operator==(const FiservTTPChargeResponseProcessorResponseDetails&,
                           const FiservTTPChargeResponseProcessorResponseDetails&) = default;
};

struct FiservTTPChargeResponsePaymentReceipt {
    // Both halves are optional, so a receipt can carry response details without an approved
    // amount, or the reverse.
    std::optional<FiservTTPChargeResponseApprovedAmount> approvedAmount;
    std::optional<FiservTTPChargeResponseProcessorResponseDetails> processorResponseDetails;

    static Result<FiservTTPChargeResponsePaymentReceipt, DecodingError> fromJson(Json::Value json,
                                                                                 const Json::Path& path = {});
    friend bool operator==(const FiservTTPChargeResponsePaymentReceipt&,
                           const FiservTTPChargeResponsePaymentReceipt&) = default;
};

struct FiservTTPChargeResponseTransactionDetails {
    // captureFlag here is optional<bool>, while the request's is a plain bool that defaults to
    // true.
    std::optional<bool> captureFlag;
    std::optional<QString> transactionCaptureType;
    std::optional<bool> authentication3DS;
    std::optional<QString> processingCode;
    std::optional<QString> merchantTransactionId;
    std::optional<QString> merchantOrderId;
    std::optional<bool> createToken;
    std::optional<QString> retrievalReferenceNumber;

    static Result<FiservTTPChargeResponseTransactionDetails, DecodingError> fromJson(Json::Value json,
                                                                                     const Json::Path& path = {});
    friend bool operator==(const FiservTTPChargeResponseTransactionDetails&,
                           const FiservTTPChargeResponseTransactionDetails&) = default;
};

struct FiservTTPChargeResponsePosFeatures {
    // Has the same member names as FiservTTPChargeRequestPosFeatures but is a separate type with
    // optional members, so the two do not convert into each other.
    std::optional<QString> pinAuthenticationCapability;
    std::optional<QString> terminalEntryCapability;

    static Result<FiservTTPChargeResponsePosFeatures, DecodingError> fromJson(Json::Value json,
                                                                              const Json::Path& path = {});
    friend bool operator==(const FiservTTPChargeResponsePosFeatures&,
                           const FiservTTPChargeResponsePosFeatures&) = default;
};

struct FiservTTPChargeResponseAdditionalPosInformation {
    std::optional<QString> stan;
    std::optional<QString> dataEntrySource;
    // Nests the struct above, placing posFeatures two levels under transactionInteraction.
    std::optional<FiservTTPChargeResponsePosFeatures> posFeatures;

    static Result<FiservTTPChargeResponseAdditionalPosInformation, DecodingError> fromJson(Json::Value json,
                                                                                           const Json::Path& path = {});
    friend bool operator==(const FiservTTPChargeResponseAdditionalPosInformation&,
                           const FiservTTPChargeResponseAdditionalPosInformation&) = default;
};

struct FiservTTPChargeResponseTransactionInteraction {
    std::optional<QString> posEntryMode;
    std::optional<QString> posConditionCode;
    std::optional<FiservTTPChargeResponseAdditionalPosInformation> additionalPosInformation;
    // The host variants sit beside posEntryMode and posConditionCode, as separate members rather
    // than replacements.
    std::optional<QString> authorizationCharacteristicsIndicator;
    std::optional<QString> hostPosEntryMode;
    std::optional<QString> hostPosConditionCode;

    static Result<FiservTTPChargeResponseTransactionInteraction, DecodingError> fromJson(Json::Value json,
                                                                                         const Json::Path& path = {});
    friend bool operator==(const FiservTTPChargeResponseTransactionInteraction&,
                           const FiservTTPChargeResponseTransactionInteraction&) = default;
};

struct FiservTTPChargeResponseMerchantDetails {
    // All three are strings; this type is separate from FiservTTPMerchantDetails, which the
    // request uses.
    std::optional<QString> tokenType;
    std::optional<QString> terminalId;
    std::optional<QString> merchantId;

    static Result<FiservTTPChargeResponseMerchantDetails, DecodingError> fromJson(Json::Value json,
                                                                                  const Json::Path& path = {});
    friend bool operator==(const FiservTTPChargeResponseMerchantDetails&,
                           const FiservTTPChargeResponseMerchantDetails&) = default;
};

struct FiservTTPChargeResponseNetwork {
    // Held by FiservTTPChargeResponseNetworkDetails under its own network member.
    std::optional<QString> network;
    std::optional<QString> cardAuthenticationResultCode;

    static Result<FiservTTPChargeResponseNetwork, DecodingError> fromJson(Json::Value json,
                                                                          const Json::Path& path = {});
    friend bool operator==(const FiservTTPChargeResponseNetwork&, const FiservTTPChargeResponseNetwork&) = default;
};

struct FiservTTPChargeResponseNetworkDetails {
    // The nested network object, whose own network member is a string, giving the path
    // network.network.
    std::optional<FiservTTPChargeResponseNetwork> network;
    std::optional<QString> networkResponseCode;
    std::optional<QString> cardLevelResultCode;
    std::optional<QString> validationCode;
    std::optional<QString> transactionIdentifier;

    static Result<FiservTTPChargeResponseNetworkDetails, DecodingError> fromJson(Json::Value json,
                                                                                 const Json::Path& path = {});
    friend bool operator==(const FiservTTPChargeResponseNetworkDetails&,
                           const FiservTTPChargeResponseNetworkDetails&) = default;
};

struct FiservTTPChargeResponseDebitPinlessIndicator {
    // Both members are strings; pinnedPOS is not read as a boolean.
    std::optional<QString> debitNetworkId;
    std::optional<QString> pinnedPOS;

    static Result<FiservTTPChargeResponseDebitPinlessIndicator, DecodingError> fromJson(Json::Value json,
                                                                                        const Json::Path& path = {});
    friend bool operator==(const FiservTTPChargeResponseDebitPinlessIndicator&,
                           const FiservTTPChargeResponseDebitPinlessIndicator&) = default;
};

struct FiservTTPChargeResponseCardDetails {
    // The thirty-two members follow the same key order that fromJson passes.
    std::optional<QString> recordType;
    std::optional<QString> lowBin;
    std::optional<QString> highBin;
    // Range and length values such as lowBin, highBin and binLength are strings, so they must be
    // converted before any numeric comparison.
    std::optional<QString> binLength;
    std::optional<QString> binDetailPan;
    std::optional<QString> issuerBankName;
    std::optional<QString> countryCode;
    std::optional<QString> detailedCardProduct;
    std::optional<QString> detailedCardIndicator;
    std::optional<QString> pinSignatureCapability;
    std::optional<QString> issuerUpdateYear;
    std::optional<QString> issuerUpdateMonth;
    std::optional<QString> issuerUpdateDay;
    std::optional<QString> regulatorIndicator;
    std::optional<QString> cardClass;
    // The only member here that is not a string: an optional list of the struct above.
    std::optional<QList<FiservTTPChargeResponseDebitPinlessIndicator>> debitPinlessIndicator;
    std::optional<QString> nonMoneyTransferOCTsDomestic;
    std::optional<QString> nonMoneyTransferOCTsCrossBorder;
    std::optional<QString> onlineGamblingOCTsDomestic;
    std::optional<QString> onlineGamblingOCTsCrossBorder;
    std::optional<QString> moneyTransferOCTsDomestic;
    std::optional<QString> moneyTransferOCTsCrossBorder;
    std::optional<QString> fastFundsDomesticMoneyTransfer;
    std::optional<QString> fastFundsCrossBorderMoneyTransfer;
    std::optional<QString> fastFundsDomesticNonMoneyTransfer;
    std::optional<QString> fastFundsCrossBorderNonMoneyTransfer;
    std::optional<QString> fastFundsDomesticGambling;
    std::optional<QString> fastFundsCrossBorderGambling;
    std::optional<QString> productId;
    std::optional<QString> accountFundSource;
    // panLengthMin and panLengthMax are strings as well, so checking a length range needs a
    // conversion first.
    std::optional<QString> panLengthMin;
    std::optional<QString> panLengthMax;

    static Result<FiservTTPChargeResponseCardDetails, DecodingError> fromJson(Json::Value json,
                                                                              const Json::Path& path = {});
    friend bool operator==(const FiservTTPChargeResponseCardDetails&,
                           const FiservTTPChargeResponseCardDetails&) = default;
};

// The processor's answer to a charge. Every member is optional; what an absent
// one means for the sale is the processor's decision, not the reader's.
struct FiservTTPChargeResponse {
    // Its type comes from FiservTTPChargeResponseGatewayResponse.h and is decoded with the rest
    // under the gatewayResponse key.
    std::optional<FiservTTPChargeResponseGatewayResponse> gatewayResponse;
    std::optional<FiservTTPChargeResponseSource> source;
    std::optional<FiservTTPChargeResponsePaymentReceipt> paymentReceipt;
    std::optional<FiservTTPChargeResponseTransactionDetails> transactionDetails;
    std::optional<FiservTTPChargeResponseTransactionInteraction> transactionInteraction;
    std::optional<FiservTTPChargeResponseMerchantDetails> merchantDetails;
    std::optional<FiservTTPChargeResponseNetworkDetails> networkDetails;
    std::optional<FiservTTPChargeResponseCardDetails> cardDetails;

    // Decodes the whole tree; a caller holding the raw answer body passes it here with the default
    // empty path.
    static Result<FiservTTPChargeResponse, DecodingError> fromJson(Json::Value json, const Json::Path& path = {});
    // Equality walks the full tree, so two answers that differ in only one card detail string
    // compare unequal.
    friend bool operator==(const FiservTTPChargeResponse&, const FiservTTPChargeResponse&) = default;
};

} // namespace QM::Processors
