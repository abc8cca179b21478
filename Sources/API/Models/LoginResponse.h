/*
 * Models the backend's answer to the token login. The status is a two-alternative variant: either
 * a success carrying the token, status, and optional settings and user, or an enrollment step
 * carrying a URL. Beside it sit the five optional web feature URLs, the optional Tap to Pay rates
 * and the affordance flag. Each nested type has defaulted equality and a description that hides
 * secrets.
 */
#pragma once

#include <optional>
#include <variant>

#include <QJsonObject>
#include <QString>
#include <QUrl>

#include "API/Models/LoginSettings.h"
#include "API/Models/Status.h"
#include "API/Models/User.h"
#include "API/Namespace.h"

namespace QM::API {

// The backend's answer to the token login.
struct LoginResponse {
    // success() and needsEnrollment() return null for the alternative not held, so exactly one of
    // them is non-null.
    struct LoginStatus {
        struct NeedsEnrollment {
            QUrl url;
            friend bool operator==(const NeedsEnrollment&, const NeedsEnrollment&) = default;
        };
        struct Success {
            using Settings = LoginSettings;
            QString accessToken;
            Status status;
            std::optional<Settings> settings;
            std::optional<User> user;
            // Masks the access token; never shows the user.
            QString description() const;
            friend bool operator==(const Success&, const Success&) = default;
        };

        // A default-constructed LoginStatus holds NeedsEnrollment with an empty URL, because the
        // first alternative of a variant is value-initialized.
        std::variant<NeedsEnrollment, Success> value;

        const Success* success() const { return std::get_if<Success>(&value); }
        const NeedsEnrollment* needsEnrollment() const { return std::get_if<NeedsEnrollment>(&value); }
        std::optional<Status> status() const;
        std::optional<LoginSettings> settings() const;
        QString description() const;
        friend bool operator==(const LoginStatus&, const LoginStatus&) = default;
    };

    struct WebFeatureURLs {
        std::optional<QUrl> invoicing;
        std::optional<QUrl> paymentForm;
        std::optional<QUrl> virtualTerminal;
        std::optional<QUrl> fullQuillmark;
        std::optional<QUrl> checkoutPages;
        // Masks every "qm-auth" query value.
        QString description() const;
        friend bool operator==(const WebFeatureURLs&, const WebFeatureURLs&) = default;
    };

    // Each rate may be missing on its own. The whole struct is also optional in the response, and
    // is empty when the backend sends null.
    struct TapToPayRates {
        std::optional<double> ttpFeeValue;
        std::optional<double> ttpFeeCap;
        std::optional<double> vtfFeeValue;
        std::optional<double> vtfFeeCap;
        QString description() const;
        friend bool operator==(const TapToPayRates&, const TapToPayRates&) = default;
    };

    LoginStatus status;
    WebFeatureURLs webFeatureURLs;
    std::optional<TapToPayRates> tapToPayRates;
    // fromJson always sets this flag, since the key is required; the false default applies only to
    // a response built in code.
    bool showTtpAffordance = false;

    static Result<LoginResponse, DecodingError> fromJson(Json::Value json, const Json::Path& path = {});
    QJsonObject toJson() const;
    QString description() const;
    // The defaulted equality compares every member, down to the held variant alternative and its
    // fields.
    friend bool operator==(const LoginResponse&, const LoginResponse&) = default;
};

} // namespace QM::API
