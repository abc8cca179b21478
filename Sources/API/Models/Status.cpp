/*
 * Converts the merchant payment status to and from JSON shaped as {"kind": ..., "status": {...}},
 * where the kind text picks the variant the status object is read as. The tables in the anonymous
 * namespace serve both directions: ModelReading::rawValue maps text to enum while decoding, and
 * raw maps enum back to text for toJson and Status::rawValue. The nested parts of the enabled
 * payload are read by small reader structs passed to Json::Reader::model. Each reader collects its
 * own errors and reports them through finish. description builds a debug string in which the CDE
 * API key is masked with maskMiddle.
 */
#include "API/Models/Status.h"

#include "API/Models/ModelReading.h"
#include "API/Namespace.h"
#include "Core/TextMasking.h"

namespace QM::API {

namespace {

using Integration = Status::Enabled::Integration;
using Kount = Status::Enabled::KountSdkOptions;

// The order here is free, because lookups go by value. Each wire text must stay unique, since
// decoding picks the first match.
constexpr std::pair<const char*, Status::Kind> kinds[] = {
    {"HasMissingInfo", Status::Kind::hasMissingInfo},
    {"PaymentEnablementRequested", Status::Kind::paymentEnablementRequested},
    {"MerchantPendingApprovalForTapToPay", Status::Kind::merchantPendingApprovalForTapToPay},
    {"NotEnabled", Status::Kind::notEnabled},
    {"Enabled", Status::Kind::enabled},
};
constexpr std::pair<const char*, Integration::Kind> integrationKinds[] = {
    {"WorldPayExpress", Integration::Kind::worldPay},
    {"FiServ", Integration::Kind::fiserv},
};
constexpr std::pair<const char*, Kount::Environment> environments[] = {
    {"TEST", Kount::Environment::test},
    {"PROD", Kount::Environment::production},
};

// Linear search for the wire text of an enum value, returning an empty string if the value is not
// in the table; for example, raw(Kind::enabled, kinds) gives "Enabled".
template <class E, std::size_t N>
QString raw(E value, const std::pair<const char*, E> (&cases)[N]) {
    for (const auto& [text, e] : cases)
        if (e == value) return QString::fromLatin1(text);
    return {};
}

// The three text-only payloads all carry their text under the same presentableDescription key.
QString presentable(Json::Reader& reader) { return reader.string("presentableDescription"); }

// Used as the second template argument to reader.model, so that Integration, which declares no
// fromJson of its own, can be decoded.
struct IntegrationReader {
    static Result<Integration::Processor, DecodingError> processor(Json::Value json, const Json::Path& path) {
        Json::Reader reader(json, path);
        Integration::Processor p;
        p.credential = reader.model<ProcessorCredentials>("credential");
        // The terminal may be absent, while the credential is read as a required model.
        p.terminal = reader.optionalModel<ProcessorTerminal>("terminal");
        return reader.finish(p);
    }
    static Result<Integration, DecodingError> fromJson(Json::Value json, const Json::Path& path) {
        Json::Reader reader(json, path);
        Integration i;
        // An unrecognised kind text leaves the default worldPay in the value, and the reader keeps
        // any error from the lookup.
        i.kind = ModelReading::rawValue(reader, "kind", integrationKinds).value_or(i.kind);
        // The processor is decoded by its own reader under the child path "processor". A failure
        // there is returned at once, ahead of any error this reader has collected.
        if (const auto v = reader.member("processor", true)) {
            auto p = processor(*v, path.child("processor"));
            if (!p.isSuccess()) return Result<Integration, DecodingError>::failure(p.error());
            i.processor = p.value();
        }
        return reader.finish(i);
    }
};

struct KountReader {
    static Result<Kount, DecodingError> fromJson(Json::Value json, const Json::Path& path) {
        Json::Reader reader(json, path);
        Kount kount;
        kount.clientId = reader.string("clientId");
        // Falls back to test when the environment text yields no match.
        kount.environment =
            ModelReading::rawValue(reader, "environment", environments).value_or(Kount::Environment::test);
        return reader.finish(kount);
    }
};

// Decodes the payload of the enabled kind. The integration and the Kount options go through the
// reader structs above, and the user goes through User's own decoder.
Result<Status::Enabled, DecodingError> readEnabled(Json::Value json, const Json::Path& path) {
    Json::Reader reader(json, path);
    Status::Enabled e;
    e.integration = reader.model<Integration, IntegrationReader>("integration");
    e.user = reader.model<User>("user");
    e.cdeApiKey = reader.string("cdeApiKey");
    e.kountSdkOptions = reader.model<Kount, KountReader>("kountSdkOptions");
    return reader.finish(e);
}

// Absent terminals print as nil, matching the style the other descriptions use for empty
// optionals.
QString terminalText(const std::optional<ProcessorTerminal>& t) { return t ? t->description() : QStringLiteral("nil"); }

} // namespace

Result<ProcessorTerminal, DecodingError> ProcessorTerminal::fromJson(Json::Value json, const Json::Path& path) {
    using T = ProcessorTerminal;
    // Decoded field by field through Json::fromFields. The three optional members are the ones
    // toJson leaves out when empty.
    return Json::fromFields(json, path, Json::field("profileId", &T::profileId), Json::field("mccCode", &T::mccCode),
                            Json::field("currencyCode", &T::currencyCode),
                            Json::field("merchantName", &T::merchantName));
}

QJsonObject ProcessorTerminal::toJson() const {
    // profileId is always written and the other fields only when set, so absent values come back
    // as missing keys.
    QJsonObject o{{QStringLiteral("profileId"), profileId}};
    if (mccCode) o.insert(QStringLiteral("mccCode"), *mccCode);
    if (currencyCode) o.insert(QStringLiteral("currencyCode"), *currencyCode);
    if (merchantName) o.insert(QStringLiteral("merchantName"), *merchantName);
    return o;
}

QString ProcessorTerminal::description() const {
    return QStringLiteral("Terminal(profileId: %1, mccCode: %2, currencyCode: %3, merchantName: %4)")
        .arg(ModelReading::quoted(profileId), ModelReading::optionalText(mccCode),
             ModelReading::optionalText(currencyCode), ModelReading::optionalText(merchantName));
}

// Each overload gives the wire text that fromJson accepts for the value, or an empty string for a
// value outside its table.
QString Status::rawValue(Kind kind) { return raw(kind, kinds); }
QString Status::rawValue(Enabled::Integration::Kind kind) { return raw(kind, integrationKinds); }
QString Status::rawValue(Enabled::KountSdkOptions::Environment environment) { return raw(environment, environments); }

Result<Status, DecodingError> Status::fromJson(Json::Value json, const Json::Path& path) {
    using R = Result<Status, DecodingError>;
    Json::Reader reader(json, path);
    // The kind and the status object are both read before any branching. If either fails, the
    // error is returned here, which also keeps the dereferences of kind and payload below from
    // touching empty optionals.
    const auto kind = ModelReading::rawValue(reader, "kind", kinds);
    const auto payload = reader.member("status", true);
    if (!reader.ok()) return R::failure(*reader.error());
    const Json::Path payloadPath = path.child("status");
    // A second reader over the payload, so that field errors are reported under the path "status".
    Json::Reader inner(*payload, payloadPath);
    Status status;
    switch (*kind) {
    case Kind::hasMissingInfo: {
        // A missing or bad URL leaves an empty QUrl, and the error, if any, is held by inner and
        // returned by finish.
        const auto url = ModelReading::url(inner, "webViewUrl");
        status.value = HasMissingInfo{url.value_or(QUrl())};
        break;
    }
    case Kind::paymentEnablementRequested: status.value = PaymentEnablementRequested{presentable(inner)}; break;
    case Kind::merchantPendingApprovalForTapToPay:
        status.value = MerchantPendingApprovalForTapToPay{presentable(inner)};
        break;
    case Kind::notEnabled: status.value = NotEnabled{presentable(inner)}; break;
    case Kind::enabled: {
        // The enabled payload is read from the raw object by readEnabled with its own reader. Its
        // failure is returned directly, and inner then has no fields of its own left to check.
        auto enabled = readEnabled(*payload, payloadPath);
        if (!enabled.isSuccess()) return R::failure(enabled.error());
        status.value = enabled.value();
        break;
    }
    }
    // Reports any error from the payload fields read through inner in the branches above.
    return inner.finish(status);
}

QJsonObject Status::toJson() const {
    // Builds the payload for the active alternative. The three text-only cases all fall into the
    // final else branch, because they share one field name.
    QJsonObject payload = std::visit(
        [](const auto& v) -> QJsonObject {
            using V = std::decay_t<decltype(v)>;
            if constexpr (std::is_same_v<V, HasMissingInfo>) {
                return {{QStringLiteral("webViewUrl"), v.url.toString(QUrl::FullyEncoded)}};
            } else if constexpr (std::is_same_v<V, Enabled>) {
                QJsonObject processor{{QStringLiteral("credential"), v.integration.processor.credential.toJson()}};
                if (v.integration.processor.terminal)
                    processor.insert(QStringLiteral("terminal"), v.integration.processor.terminal->toJson());
                return {
                    {QStringLiteral("integration"), QJsonObject{{QStringLiteral("kind"), rawValue(v.integration.kind)},
                                                                {QStringLiteral("processor"), processor}}},
                    {QStringLiteral("user"), v.user.toJson()},
                    {QStringLiteral("cdeApiKey"), v.cdeApiKey},
                    {QStringLiteral("kountSdkOptions"),
                     QJsonObject{{QStringLiteral("clientId"), v.kountSdkOptions.clientId},
                                 {QStringLiteral("environment"), rawValue(v.kountSdkOptions.environment)}}}};
            } else {
                return {{QStringLiteral("presentableDescription"), v.presentableDescription}};
            }
        },
        value);
    // kind() comes from the variant index, so the outer kind always matches the payload written.
    return QJsonObject{{QStringLiteral("kind"), rawValue(kind())}, {QStringLiteral("status"), payload}};
}

QString Status::description() const {
    return std::visit(
        [](const auto& v) -> QString {
            using V = std::decay_t<decltype(v)>;
            if constexpr (std::is_same_v<V, HasMissingInfo>) {
                return QStringLiteral("hasMissingInfo(url: %1)").arg(v.url.toString());
            } else if constexpr (std::is_same_v<V, Enabled>) {
                const auto& p = v.integration.processor;
                // Only the CDE API key is masked. The credential, terminal and user use their own
                // description methods, and the integration kind and environment are spelled as the
                // enum names, not the wire texts.
                return QStringLiteral("enabled(Enabled(integration: Integration(kind: %1, processor: Processor("
                                      "credential: %2, terminal: %3)), user: %4, cdeApiKey: \"%5\", "
                                      "kountSdkOptions: KountSdkOptions(clientId: %6, environment: %7)))")
                    .arg(v.integration.kind == Integration::Kind::worldPay ? QStringLiteral("worldPay")
                                                                           : QStringLiteral("fiserv"),
                         p.credential.description(), terminalText(p.terminal), v.user.description(),
                         maskMiddle(v.cdeApiKey), ModelReading::quoted(v.kountSdkOptions.clientId),
                         v.kountSdkOptions.environment == Kount::Environment::test ? QStringLiteral("test")
                                                                                   : QStringLiteral("production"));
            } else {
                // The three text-only alternatives share one format, and the name is picked by
                // type at compile time.
                QString name;
                if constexpr (std::is_same_v<V, PaymentEnablementRequested>)
                    name = QStringLiteral("paymentEnablementRequested");
                if constexpr (std::is_same_v<V, MerchantPendingApprovalForTapToPay>)
                    name = QStringLiteral("merchantPendingApprovalForTapToPay");
                if constexpr (std::is_same_v<V, NotEnabled>) name = QStringLiteral("notEnabled");
                return name + QStringLiteral("(presentableDescription: %1)")
                                  .arg(ModelReading::quoted(v.presentableDescription));
            }
        },
        value);
}

} // namespace QM::API
