/*
 * Declares the merchant's tip and sales-tax settings: the tip percentages with their display
 * texts, switches for tipping and custom tips, and a sales-tax switch with its rate. Each type has
 * the same fromJson, toJson and description set, along with defaulted equality. TipPercentage also
 * gets a std::hash specialization.
 */
#pragma once

#include <QJsonObject>
#include <QList>
#include <QString>

#include "API/Namespace.h"
#include "Core/Decimal.h"
#include "Core/Json.h"
#include <Quillmark/Result.h>

namespace QM::API {

// percentage is a Decimal, so two tips whose percentages are equal decimals, such as 0.1 and 0.10,
// share one hash.
struct TipPercentage {
    Decimal percentage;
    QString displayText;

    static Result<TipPercentage, DecodingError> fromJson(Json::Value json, const Json::Path& path = {});
    QJsonObject toJson() const;
    QString description() const;
    friend bool operator==(const TipPercentage&, const TipPercentage&) = default;
};

struct TipSettings {
    // Both flags default to false and the list starts empty, so a default-constructed TipSettings
    // has tipping off.
    bool isEnabled = false;
    bool allowCustomTips = false;
    QList<TipPercentage> tipPercentages;

    static Result<TipSettings, DecodingError> fromJson(Json::Value json, const Json::Path& path = {});
    QJsonObject toJson() const;
    QString description() const;
    friend bool operator==(const TipSettings&, const TipSettings&) = default;
};

struct SalesTaxSettings {
    bool salesTaxEnabled = false;
    // The rate is a Decimal, both in memory and in the JSON written by toJson.
    Decimal salesTaxRate;

    static Result<SalesTaxSettings, DecodingError> fromJson(Json::Value json, const Json::Path& path = {});
    QJsonObject toJson() const;
    QString description() const;
    friend bool operator==(const SalesTaxSettings&, const SalesTaxSettings&) = default;
};

// The merchant's tip and sales-tax settings: part of a login, and the body of a settings update.
struct LoginSettings {
    TipSettings tipSettings;
    SalesTaxSettings salesTaxSettings;

    static Result<LoginSettings, DecodingError> fromJson(Json::Value json, const Json::Path& path = {});
    QJsonObject toJson() const;
    QString description() const;
    friend bool operator==(const LoginSettings&, const LoginSettings&) = default;
};

} // namespace QM::API

// This specialization lets TipPercentage serve as a key in std::unordered containers.
template <>
struct std::hash<QM::API::TipPercentage> {
    std::size_t operator()(const QM::API::TipPercentage& tip) const noexcept;
};
