/*
 * Decodes, encodes and describes the merchant's tip and sales-tax settings. Each fromJson lists
 * its JSON keys with Json::field and lets Json::fromFields fill the struct, with nested members
 * listed in the same way as plain ones. toJson writes the same keys back, and decimals go through
 * Decimal::toJson. The file ends with the std::hash for TipPercentage that its header declares.
 */
#include "API/Models/LoginSettings.h"

#include <QHash>
#include <QStringList>

#include "API/Models/ModelReading.h"
#include "API/Namespace.h"

namespace QM::API {

namespace {
// Booleans print as "true" or "false" in the descriptions.
QString flag(bool value) { return value ? QStringLiteral("true") : QStringLiteral("false"); }
} // namespace

Result<TipPercentage, DecodingError> TipPercentage::fromJson(Json::Value json, const Json::Path& path) {
    using T = TipPercentage;
    return Json::fromFields(json, path, Json::field("percentage", &T::percentage),
                            Json::field("displayText", &T::displayText));
}

QJsonObject TipPercentage::toJson() const {
    return {{QStringLiteral("percentage"), percentage.toJson()}, {QStringLiteral("displayText"), displayText}};
}

QString TipPercentage::description() const {
    // displayText comes from the backend, so it is quoted and escaped through
    // ModelReading::quoted. The percentage prints as its plain decimal text.
    return QStringLiteral("TipPercentage(percentage: %1, displayText: %2)")
        .arg(percentage.toString(), ModelReading::quoted(displayText));
}

Result<TipSettings, DecodingError> TipSettings::fromJson(Json::Value json, const Json::Path& path) {
    using T = TipSettings;
    return Json::fromFields(json, path, Json::field("isEnabled", &T::isEnabled),
                            Json::field("allowCustomTips", &T::allowCustomTips),
                            Json::field("tipPercentages", &T::tipPercentages));
}

QJsonObject TipSettings::toJson() const {
    QJsonArray percentages;
    // The tips are written in list order, so the JSON array keeps the order they were decoded in.
    for (const auto& tip : tipPercentages) percentages.append(tip.toJson());
    return {{QStringLiteral("isEnabled"), isEnabled},
            {QStringLiteral("allowCustomTips"), allowCustomTips},
            {QStringLiteral("tipPercentages"), percentages}};
}

QString TipSettings::description() const {
    QStringList tips;
    // Each tip's description is joined with ", " inside brackets. An empty list prints as "[]".
    for (const auto& tip : tipPercentages) tips << tip.description();
    return QStringLiteral("TipSettings(isEnabled: %1, allowCustomTips: %2, tipPercentages: [%3])")
        .arg(flag(isEnabled), flag(allowCustomTips), tips.join(QStringLiteral(", ")));
}

Result<SalesTaxSettings, DecodingError> SalesTaxSettings::fromJson(Json::Value json, const Json::Path& path) {
    using T = SalesTaxSettings;
    return Json::fromFields(json, path, Json::field("salesTaxEnabled", &T::salesTaxEnabled),
                            Json::field("salesTaxRate", &T::salesTaxRate));
}

QJsonObject SalesTaxSettings::toJson() const {
    return {{QStringLiteral("salesTaxEnabled"), salesTaxEnabled},
            {QStringLiteral("salesTaxRate"), salesTaxRate.toJson()}};
}

QString SalesTaxSettings::description() const {
    return QStringLiteral("SalesTaxSettings(salesTaxEnabled: %1, salesTaxRate: %2)")
        .arg(flag(salesTaxEnabled), salesTaxRate.toString());
}

Result<LoginSettings, DecodingError> LoginSettings::fromJson(Json::Value json, const Json::Path& path) {
    using T = LoginSettings;
    return Json::fromFields(json, path, Json::field("tipSettings", &T::tipSettings),
                            Json::field("salesTaxSettings", &T::salesTaxSettings));
}

QJsonObject LoginSettings::toJson() const {
    return {{QStringLiteral("tipSettings"), tipSettings.toJson()},
            {QStringLiteral("salesTaxSettings"), salesTaxSettings.toJson()}};
}

QString LoginSettings::description() const {
    // The label is "Settings", the same name as the Success::Settings alias, rather than the type
    // name.
    return QStringLiteral("Settings(tipSettings: %1, salesTaxSettings: %2)")
        .arg(tipSettings.description(), salesTaxSettings.description());
}

} // namespace QM::API

// This hashes the same two fields that operator== compares, so equal tips hash alike. The seed 0
// is passed to qHashMulti.
std::size_t std::hash<QM::API::TipPercentage>::operator()(const QM::API::TipPercentage& tip) const noexcept {
    // Equal decimals (0.1 and 0.10) share one plain text.
    return qHashMulti(0, tip.percentage.toString(), tip.displayText);
}
