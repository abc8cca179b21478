/*
 * Declares the gateway part of a charge answer and the processing details nested inside it. Every
 * field is optional, so an answer that leaves any of them out still makes a value. fromJson fills
 * both types, and the defaulted equality compares all fields.
 */
#pragma once

#include <optional>

#include <QJsonValue>
#include <QList>
#include <QString>

#include "Core/Decimal.h"
#include "Core/Json.h"
#include "Processors/Namespace.h"
#include <Quillmark/Result.h>

namespace QM::Processors {

struct FiservTTPChargeResponseTransactionProcessingDetails {
    std::optional<QString> orderId;
    std::optional<QString> transactionTimestamp;
    std::optional<QString> apiTraceId;
    std::optional<QString> clientRequestId;
    // The services read this same value straight from raw bodies, at
    // gatewayResponse.transactionProcessingDetails.transactionId, when a full decode cannot be
    // used.
    std::optional<QString> transactionId;

    // With the default, empty path, the value is taken as the root of the document being decoded.
    static Result<FiservTTPChargeResponseTransactionProcessingDetails, DecodingError>
    fromJson(Json::Value json, const Json::Path& path = {});
    friend bool operator==(const FiservTTPChargeResponseTransactionProcessingDetails&,
                           const FiservTTPChargeResponseTransactionProcessingDetails&) = default;
};

// The gateway part of a token or charge answer.
struct FiservTTPChargeResponseGatewayResponse {
    std::optional<QString> transactionType;
    std::optional<QString> transactionState;
    std::optional<QString> transactionOrigin;
    std::optional<FiservTTPChargeResponseTransactionProcessingDetails> transactionProcessingDetails;

    static Result<FiservTTPChargeResponseGatewayResponse, DecodingError> fromJson(Json::Value json,
                                                                                  const Json::Path& path = {});
    friend bool operator==(const FiservTTPChargeResponseGatewayResponse&,
                           const FiservTTPChargeResponseGatewayResponse&) = default;
};

} // namespace QM::Processors
