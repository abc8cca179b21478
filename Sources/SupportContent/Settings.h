#pragma once

#include <chrono>
#include <optional>

#include <QJsonObject>

#include "Core/Json.h"
#include "SupportContent/Namespace.h"

namespace QM::SupportContent {

// The flows whose loading screens have a minimum time on screen.
enum class LoadingFlow { tapToPay, invoicing, paymentForm, fullQuillmark, checkoutPages };

struct Settings {
    // Least seconds each flow's loading screen stays up; a missing value means 0.
    struct MinimumDurations {
        std::optional<double> tapToPay;
        std::optional<double> invoicing;
        std::optional<double> paymentForm;
        std::optional<double> fullQuillmark;
        std::optional<double> checkoutPages;

        std::optional<double> seconds(LoadingFlow flow) const;

        static Result<MinimumDurations, DecodingError> fromJson(Json::Value json, const Json::Path& path);
        QJsonObject toJson() const;
        friend bool operator==(const MinimumDurations&, const MinimumDurations&) = default;
    };

    std::optional<MinimumDurations> minimumDurations;

    static Result<Settings, DecodingError> fromJson(Json::Value json, const Json::Path& path);
    QJsonObject toJson() const;
    friend bool operator==(const Settings&, const Settings&) = default;
};

} // namespace QM::SupportContent
