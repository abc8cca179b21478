#include "API/Models/Status.h"

#include "API/Models/ModelReading.h"
#include "Core/TextMasking.h"

namespace QM {

namespace {

using Integration = Status::Enabled::Integration;
using Kount = Status::Enabled::KountSdkOptions;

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

template <class E, std::size_t N>
QString raw(E value, const std::pair<const char*, E> (&cases)[N]) {
    for (const auto& [text, e] : cases)
        if (e == value) return QString::fromLatin1(text);
    return {};
}

QString presentable(Json::Reader& reader) { return reader.string(QStringLiteral("presentableDescription")); }

struct IntegrationReader {
    static Result<Integration::Processor, DecodingError> processor(const QJsonValue& json, const QString& path) {
        Json::Reader reader(json, path);
        Integration::Processor p;
        p.credential = reader.model<ProcessorCredentials>(QStringLiteral("credential"));
        p.terminal = reader.optionalModel<ProcessorTerminal>(QStringLiteral("terminal"));
        return reader.finish(p);
    }
    static Result<Integration, DecodingError> integration(const QJsonValue& json, const QString& path) {
        Json::Reader reader(json, path);
        Integration i;
        i.kind = ModelReading::rawValue(reader, QStringLiteral("kind"), integrationKinds).value_or(i.kind);
        if (const auto v = ModelReading::member(reader, QStringLiteral("processor"), true)) {
            auto p = processor(*v, Json::childPath(path, QStringLiteral("processor")));
            if (!p.isSuccess()) return Result<Integration, DecodingError>::failure(p.error());
            i.processor = p.value();
        }
        return reader.finish(i);
    }
};

Result<Status::Enabled, DecodingError> readEnabled(const QJsonValue& json, const QString& path) {
    Json::Reader reader(json, path);
    Status::Enabled e;
    if (const auto v = ModelReading::member(reader, QStringLiteral("integration"), true)) {
        auto i = IntegrationReader::integration(*v, Json::childPath(path, QStringLiteral("integration")));
        if (!i.isSuccess()) return Result<Status::Enabled, DecodingError>::failure(i.error());
        e.integration = i.value();
    }
    e.user = reader.model<User>(QStringLiteral("user"));
    e.cdeApiKey = reader.string(QStringLiteral("cdeApiKey"));
    if (const auto v = ModelReading::member(reader, QStringLiteral("kountSdkOptions"), true)) {
        const QString kountPath = Json::childPath(path, QStringLiteral("kountSdkOptions"));
        Json::Reader kount(*v, kountPath);
        e.kountSdkOptions.clientId = kount.string(QStringLiteral("clientId"));
        e.kountSdkOptions.environment = ModelReading::rawValue(kount, QStringLiteral("environment"), environments)
                                            .value_or(Kount::Environment::test);
        if (!kount.ok()) return Result<Status::Enabled, DecodingError>::failure(*kount.error());
    }
    return reader.finish(e);
}

QString terminalText(const std::optional<ProcessorTerminal>& t) { return t ? t->description() : QStringLiteral("nil"); }

} // namespace

Result<ProcessorTerminal, DecodingError> ProcessorTerminal::fromJson(const QJsonValue& json, const QString& path) {
    Json::Reader reader(json, path);
    ProcessorTerminal t;
    t.profileId = reader.string(QStringLiteral("profileId"));
    t.mccCode = reader.optionalString(QStringLiteral("mccCode"));
    t.currencyCode = reader.optionalString(QStringLiteral("currencyCode"));
    t.merchantName = reader.optionalString(QStringLiteral("merchantName"));
    return reader.finish(t);
}

QJsonObject ProcessorTerminal::toJson() const {
    QJsonObject o{{QStringLiteral("profileId"), profileId}};
    if (mccCode) o.insert(QStringLiteral("mccCode"), *mccCode);
    if (currencyCode) o.insert(QStringLiteral("currencyCode"), *currencyCode);
    if (merchantName) o.insert(QStringLiteral("merchantName"), *merchantName);
    return o;
}

QString ProcessorTerminal::description() const {
    return QStringLiteral("Terminal(profileId: \"%1\", mccCode: %2, currencyCode: %3, merchantName: %4)")
        .arg(profileId, ModelReading::optionalText(mccCode), ModelReading::optionalText(currencyCode),
             ModelReading::optionalText(merchantName));
}

QString Status::rawValue(Kind kind) { return raw(kind, kinds); }
QString Status::rawValue(Enabled::Integration::Kind kind) { return raw(kind, integrationKinds); }
QString Status::rawValue(Enabled::KountSdkOptions::Environment environment) { return raw(environment, environments); }

Result<Status, DecodingError> Status::fromJson(const QJsonValue& json, const QString& path) {
    using R = Result<Status, DecodingError>;
    Json::Reader reader(json, path);
    const auto kind = ModelReading::rawValue(reader, QStringLiteral("kind"), kinds);
    const auto payload = ModelReading::member(reader, QStringLiteral("status"), true);
    if (!reader.ok()) return R::failure(*reader.error());
    const QString payloadPath = Json::childPath(path, QStringLiteral("status"));
    Json::Reader inner(*payload, payloadPath);
    Status status;
    switch (*kind) {
    case Kind::hasMissingInfo: {
        const auto url = ModelReading::url(inner, QStringLiteral("webViewUrl"));
        status.value = HasMissingInfo{url.value_or(QUrl())};
        break;
    }
    case Kind::paymentEnablementRequested: status.value = PaymentEnablementRequested{presentable(inner)}; break;
    case Kind::merchantPendingApprovalForTapToPay:
        status.value = MerchantPendingApprovalForTapToPay{presentable(inner)};
        break;
    case Kind::notEnabled: status.value = NotEnabled{presentable(inner)}; break;
    case Kind::enabled: {
        auto enabled = readEnabled(*payload, payloadPath);
        if (!enabled.isSuccess()) return R::failure(enabled.error());
        status.value = enabled.value();
        break;
    }
    }
    return inner.finish(status);
}

QJsonObject Status::toJson() const {
    QJsonObject payload = std::visit(
        [](const auto& v) -> QJsonObject {
            using V = std::decay_t<decltype(v)>;
            if constexpr (std::is_same_v<V, HasMissingInfo>) {
                return {{QStringLiteral("webViewUrl"), v.url.toString(QUrl::FullyEncoded)}};
            } else if constexpr (std::is_same_v<V, Enabled>) {
                QJsonObject processor{{QStringLiteral("credential"), v.integration.processor.credential.toJson()}};
                if (v.integration.processor.terminal)
                    processor.insert(QStringLiteral("terminal"), v.integration.processor.terminal->toJson());
                return {{QStringLiteral("integration"),
                         QJsonObject{{QStringLiteral("kind"), rawValue(v.integration.kind)},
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
                return QStringLiteral("enabled(Enabled(integration: Integration(kind: %1, processor: Processor("
                                      "credential: %2, terminal: %3)), user: %4, cdeApiKey: \"%5\", "
                                      "kountSdkOptions: KountSdkOptions(clientId: \"%6\", environment: %7)))")
                    .arg(v.integration.kind == Integration::Kind::worldPay ? QStringLiteral("worldPay")
                                                                            : QStringLiteral("fiserv"),
                         p.credential.description(), terminalText(p.terminal), v.user.description(),
                         maskMiddle(v.cdeApiKey),
                         v.kountSdkOptions.clientId,
                         v.kountSdkOptions.environment == Kount::Environment::test ? QStringLiteral("test")
                                                                                    : QStringLiteral("production"));
            } else {
                QString name;
                if constexpr (std::is_same_v<V, PaymentEnablementRequested>) name = QStringLiteral("paymentEnablementRequested");
                if constexpr (std::is_same_v<V, MerchantPendingApprovalForTapToPay>)
                    name = QStringLiteral("merchantPendingApprovalForTapToPay");
                if constexpr (std::is_same_v<V, NotEnabled>) name = QStringLiteral("notEnabled");
                return name + QStringLiteral("(presentableDescription: \"%1\")").arg(v.presentableDescription);
            }
        },
        value);
}

} // namespace QM
