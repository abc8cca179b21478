/*
 * Declares the merchant payment status as a variant with one alternative per Kind, and declares
 * ProcessorTerminal for the enabled case's processor. The enabled alternative carries the
 * processor integration, the user, the CDE API key and the Kount options. Every type compares with
 * a defaulted ==, and the JSON and text conversions are defined in Status.cpp.
 */
#pragma once

#include <optional>
#include <variant>

#include <QJsonObject>
#include <QString>
#include <QUrl>

#include "API/Models/ProcessorCredentials.h"
#include "API/Models/User.h"
#include "API/Namespace.h"

namespace QM::API {

// The processor's terminal of an enabled merchant.
struct ProcessorTerminal {
    QString profileId;
    // Optional terminal fields; absent ones are left out of toJson and shown through
    // ModelReading::optionalText in description.
    std::optional<QString> mccCode;
    std::optional<QString> currencyCode;
    std::optional<QString> merchantName;

    static Result<ProcessorTerminal, DecodingError> fromJson(Json::Value json, const Json::Path& path = {});
    QJsonObject toJson() const;
    QString description() const;
    friend bool operator==(const ProcessorTerminal&, const ProcessorTerminal&) = default;
};

// Where the merchant stands with payments, read from {"kind", "status"}.
struct Status {
    // These cases must stay in the same order as the variant alternatives below, because kind()
    // casts the variant index straight to Kind.
    enum class Kind {
        hasMissingInfo,
        paymentEnablementRequested,
        merchantPendingApprovalForTapToPay,
        notEnabled,
        enabled
    };

    struct HasMissingInfo {
        QUrl url;
        friend bool operator==(const HasMissingInfo&, const HasMissingInfo&) = default;
    };
    struct PaymentEnablementRequested {
        QString presentableDescription;
        friend bool operator==(const PaymentEnablementRequested&, const PaymentEnablementRequested&) = default;
    };
    struct MerchantPendingApprovalForTapToPay {
        QString presentableDescription;
        friend bool operator==(const MerchantPendingApprovalForTapToPay&,
                               const MerchantPendingApprovalForTapToPay&) = default;
    };
    struct NotEnabled {
        QString presentableDescription;
        friend bool operator==(const NotEnabled&, const NotEnabled&) = default;
    };
    struct Enabled {
        struct Integration {
            enum class Kind { worldPay, fiserv };
            struct Processor {
                using Credentials = ProcessorCredentials;
                using Terminal = ProcessorTerminal;
                Credentials credential;
                std::optional<Terminal> terminal;
                friend bool operator==(const Processor&, const Processor&) = default;
            };
            // Also the value kept when the integration kind text is not recognised while decoding.
            Kind kind = Kind::worldPay;
            Processor processor;
            friend bool operator==(const Integration&, const Integration&) = default;
        };
        struct KountSdkOptions {
            enum class Environment { test, production };
            QString clientId;
            // Also the fallback when the environment text is not recognised while decoding.
            Environment environment = Environment::test;
            friend bool operator==(const KountSdkOptions&, const KountSdkOptions&) = default;
        };
        Integration integration;
        User user;
        // Written in full by toJson, but shown masked in description.
        QString cdeApiKey;
        KountSdkOptions kountSdkOptions;
        friend bool operator==(const Enabled&, const Enabled&) = default;
    };

    // The alternative order mirrors Kind. A default-constructed Status therefore holds
    // HasMissingInfo with an empty URL.
    std::variant<HasMissingInfo, PaymentEnablementRequested, MerchantPendingApprovalForTapToPay, NotEnabled, Enabled>
        value;

    // Depends on the variant order matching Kind; for example, index 4 is Enabled, which casts to
    // Kind::enabled.
    Kind kind() const { return static_cast<Kind>(value.index()); }
    // Returns null unless the status holds the Enabled alternative.
    const Enabled* enabled() const { return std::get_if<Enabled>(&value); }

    static QString rawValue(Kind kind);
    static QString rawValue(Enabled::Integration::Kind kind);
    static QString rawValue(Enabled::KountSdkOptions::Environment environment);

    static Result<Status, DecodingError> fromJson(Json::Value json, const Json::Path& path = {});
    QJsonObject toJson() const;
    QString description() const;
    friend bool operator==(const Status&, const Status&) = default;
};

} // namespace QM::API
