#include "Processors/Fiserv/FiservTTPChargeResponseGatewayResponse.h"

namespace QM {

Result<FiservTTPChargeResponseTransactionProcessingDetails, DecodingError> FiservTTPChargeResponseTransactionProcessingDetails::fromJson(const QJsonValue& json, const QString& path) {
    Json::Reader r(json, path);
    FiservTTPChargeResponseTransactionProcessingDetails value;
    value.orderId = r.optionalString(QStringLiteral("orderId"));
    value.transactionTimestamp = r.optionalString(QStringLiteral("transactionTimestamp"));
    value.apiTraceId = r.optionalString(QStringLiteral("apiTraceId"));
    value.clientRequestId = r.optionalString(QStringLiteral("clientRequestId"));
    value.transactionId = r.optionalString(QStringLiteral("transactionId"));
    return r.finish(std::move(value));
}

Result<FiservTTPChargeResponseGatewayResponse, DecodingError> FiservTTPChargeResponseGatewayResponse::fromJson(const QJsonValue& json, const QString& path) {
    Json::Reader r(json, path);
    FiservTTPChargeResponseGatewayResponse value;
    value.transactionType = r.optionalString(QStringLiteral("transactionType"));
    value.transactionState = r.optionalString(QStringLiteral("transactionState"));
    value.transactionOrigin = r.optionalString(QStringLiteral("transactionOrigin"));
    value.transactionProcessingDetails = r.optionalModel<FiservTTPChargeResponseTransactionProcessingDetails>(QStringLiteral("transactionProcessingDetails"));
    return r.finish(std::move(value));
}

} // namespace QM
