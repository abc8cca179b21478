/*
 * Decodes the gateway section of a charge answer and the processing details nested in it from
 * JSON. Each fromJson hands its struct's fields, by JSON key, to Json::fromFields, and passes the
 * caller's path along with the JSON value.
 */
#include "Processors/Fiserv/FiservTTPChargeResponseGatewayResponse.h"

#include "Processors/Namespace.h"

namespace QM::Processors {

Result<FiservTTPChargeResponseTransactionProcessingDetails, DecodingError>
FiservTTPChargeResponseTransactionProcessingDetails::fromJson(Json::Value json, const Json::Path& path) {
    using T = FiservTTPChargeResponseTransactionProcessingDetails;
    // The keys are the service's JSON names, and each one maps to the member with the same name; a
    // key that is renamed here must be renamed in the struct too.
    return Json::fromFields(
        json, path, Json::field("orderId", &T::orderId), Json::field("transactionTimestamp", &T::transactionTimestamp),
        Json::field("apiTraceId", &T::apiTraceId), Json::field("clientRequestId", &T::clientRequestId),
        Json::field("transactionId", &T::transactionId));
}

Result<FiservTTPChargeResponseGatewayResponse, DecodingError>
FiservTTPChargeResponseGatewayResponse::fromJson(Json::Value json, const Json::Path& path) {
    using T = FiservTTPChargeResponseGatewayResponse;
    return Json::fromFields(json, path, Json::field("transactionType", &T::transactionType),
                            Json::field("transactionState", &T::transactionState),
                            Json::field("transactionOrigin", &T::transactionOrigin),
                            Json::field("transactionProcessingDetails", &T::transactionProcessingDetails));
}

} // namespace QM::Processors
