/*
 * Turns the token request and its two nested parts into JSON objects; each nested struct writes
 * its own object, which the request places under its key beside the plain fields.
 */
#include "Processors/Fiserv/FiservTTPTokenRequest.h"

#include "Processors/Namespace.h"

namespace QM::Processors {

QJsonObject FiservTTPMerchantDetails::toJson() const {
    return {{QStringLiteral("merchantId"), merchantId}, {QStringLiteral("terminalId"), terminalId}};
}

QJsonObject FiservTTPDynamicDescriptors::toJson() const {
    return {{QStringLiteral("mcc"), mcc}, {QStringLiteral("merchantName"), merchantName}};
}

QJsonObject FiservTTPTokenRequest::toJson() const {
    QJsonObject json{{QStringLiteral("terminalProfileId"), terminalProfileId},
                     {QStringLiteral("channel"), channel},
                     {QStringLiteral("accessTokenTimeToLive"), accessTokenTimeToLive},
                     {QStringLiteral("dynamicDescriptors"), dynamicDescriptors.toJson()},
                     {QStringLiteral("merchantDetails"), merchantDetails.toJson()}};
    // An absent merchant id leaves the key out entirely, rather than writing null or an empty
    // string.
    if (appleTtpMerchantId) json.insert(QStringLiteral("appleTtpMerchantId"), *appleTtpMerchantId);
    return json;
}

} // namespace QM::Processors
