/*
 * Decodes, encodes and describes the two processor credential forms and the variant that holds one
 * of them. ProcessorCredentials::fromJson tries the WorldPay form first and the FiServ form second
 * on the same JSON, keeping the first that decodes. toJson writes only the held object's keys and
 * no tag, so the keys present decide how the JSON decodes again. The descriptions mask the account
 * token, API key and API secret with maskMiddle, and quote every text.
 */
#include "API/Models/ProcessorCredentials.h"

#include "API/Namespace.h"
#include "API/Models/ModelReading.h"
#include "Core/TextMasking.h"

namespace QM::API {

Result<WorldPayCredentials, DecodingError> WorldPayCredentials::fromJson(Json::Value json, const Json::Path& path) {
    using T = WorldPayCredentials;
    // All six keys are listed here, and Json::fromFields fills the matching members from them.
    return Json::fromFields(
        json, path, Json::field("accountToken", &T::accountToken), Json::field("accountId", &T::accountId),
        Json::field("acceptorId", &T::acceptorId), Json::field("applicationId", &T::applicationId),
        Json::field("applicationVersion", &T::applicationVersion), Json::field("applicationName", &T::applicationName));
}

QJsonObject WorldPayCredentials::toJson() const {
    return QJsonObject{{QStringLiteral("accountToken"), accountToken},
                       {QStringLiteral("accountId"), accountId},
                       {QStringLiteral("acceptorId"), acceptorId},
                       {QStringLiteral("applicationId"), applicationId},
                       {QStringLiteral("applicationVersion"), applicationVersion},
                       {QStringLiteral("applicationName"), applicationName}};
}

// Only accountToken is masked. The account, acceptor and application fields show in full, though
// quoted.
QString WorldPayCredentials::description() const {
    return QStringLiteral("WorldPayCredentials(accountToken: %1, accountId: %2, acceptorId: %3, applicationId: %4, "
                          "applicationVersion: %5, applicationName: %6)")
        .arg(ModelReading::quoted(maskMiddle(accountToken)), ModelReading::quoted(accountId),
             ModelReading::quoted(acceptorId), ModelReading::quoted(applicationId),
             ModelReading::quoted(applicationVersion), ModelReading::quoted(applicationName));
}

Result<FiServCredentials, DecodingError> FiServCredentials::fromJson(Json::Value json, const Json::Path& path) {
    using T = FiServCredentials;
    return Json::fromFields(json, path, Json::field("apiKey", &T::apiKey), Json::field("apiSecret", &T::apiSecret),
                            Json::field("merchantId", &T::merchantId), Json::field("terminalId", &T::terminalId));
}

QJsonObject FiServCredentials::toJson() const {
    return QJsonObject{{QStringLiteral("apiKey"), apiKey},
                       {QStringLiteral("apiSecret"), apiSecret},
                       {QStringLiteral("merchantId"), merchantId},
                       {QStringLiteral("terminalId"), terminalId}};
}

QString FiServCredentials::description() const {
    // Both the key and the secret are masked, while the merchant and terminal ids show in full.
    return QStringLiteral("FiServCredentials(apiKey: %1, apiSecret: %2, merchantId: %3, terminalId: %4)")
        .arg(ModelReading::quoted(maskMiddle(apiKey)), ModelReading::quoted(maskMiddle(apiSecret)),
             ModelReading::quoted(merchantId), ModelReading::quoted(terminalId));
}

Result<ProcessorCredentials, DecodingError> ProcessorCredentials::fromJson(Json::Value json, const Json::Path& path) {
    using R = Result<ProcessorCredentials, DecodingError>;
    // Order matters here: when an object satisfies both forms, the WorldPay form is chosen.
    if (auto worldPay = WorldPayCredentials::fromJson(json, path); worldPay.isSuccess())
        return R::success(ProcessorCredentials::worldPay(worldPay.value()));
    if (auto fiserv = FiServCredentials::fromJson(json, path); fiserv.isSuccess())
        return R::success(ProcessorCredentials::fiserv(fiserv.value()));
    // Both decoding errors are dropped in favour of one message at the object's own path, so the
    // error does not name the key that was missing.
    return R::failure(DecodingError{path.toString(), QStringLiteral("Unable to decode credentials")});
}

QJsonObject ProcessorCredentials::toJson() const {
    // No discriminator key is written; the output holds only the carried object's own keys.
    return std::visit([](const auto& c) { return c.toJson(); }, value);
}

QString ProcessorCredentials::description() const {
    return std::visit(
        [](const auto& c) {
            using C = std::decay_t<decltype(c)>;
            // The name is picked by the held alternative's type, giving output such as
            // "fiserv(FiServCredentials(...))".
            const QString name =
                std::is_same_v<C, WorldPayCredentials> ? QStringLiteral("worldPay") : QStringLiteral("fiserv");
            return name + QLatin1Char('(') + c.description() + QLatin1Char(')');
        },
        value);
}

} // namespace QM::API
