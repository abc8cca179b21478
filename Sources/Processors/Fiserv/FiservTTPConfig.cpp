/*
 * Gives the configuration a one-line text form that lists every field in declaration order.
 * Strings are quoted, the optional Apple merchant id shows as nil when it is absent, and the
 * secret key appears only through its own description. The environment is written by its
 * enumerator name.
 */
#include "Processors/Fiserv/FiservTTPConfig.h"

#include "Processors/Namespace.h"

namespace QM::Processors {

QString caseName(FiservTTPEnvironment environment) {
    switch (environment) {
    case FiservTTPEnvironment::Int: return QStringLiteral("Int");
    case FiservTTPEnvironment::Sandbox: return QStringLiteral("Sandbox");
    case FiservTTPEnvironment::Cat: return QStringLiteral("Cat");
    case FiservTTPEnvironment::Production: return QStringLiteral("Production");
    }
    // Reached only for a value outside the four enumerators. It falls back to the same environment
    // that the configuration uses by default.
    return QStringLiteral("Sandbox");
}

QString FiservTTPConfig::description() const {
    const auto optional = [](const std::optional<QString>& text) {
        // For example, "m1" gives "\"m1\"" and no value gives the bare word nil.
        return text ? QStringLiteral("\"%1\"").arg(*text) : QStringLiteral("nil");
    };
    return QStringLiteral("FiservTTPConfig(secretKey: %1, apiKey: \"%2\", environment: %3, currencyCode: \"%4\", "
                          "merchantId: \"%5\", appleTtpMerchantId: %6, merchantName: \"%7\", "
                          "merchantCategoryCode: \"%8\", terminalId: \"%9\", terminalProfileId: \"%10\")")
        .arg(secretKey.description(), apiKey, caseName(environment), currencyCode, merchantId,
             optional(appleTtpMerchantId), merchantName, merchantCategoryCode, terminalId, terminalProfileId);
}

} // namespace QM::Processors
