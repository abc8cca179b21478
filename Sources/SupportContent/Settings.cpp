/*
 * Gives each loading flow its optional minimum on-screen seconds and converts those durations
 * between JSON and their struct. fromJson and toJson share the keys "ttp", "invoicing",
 * "payment_form", "full_quillmark" and "checkout_pages" through the constants below. The outer
 * Settings object holds the durations under "minimum_durations".
 */
#include "SupportContent/Settings.h"

#include "SupportContent/ContentJson.h"
#include "SupportContent/Namespace.h"

namespace QM::SupportContent {

namespace {
// Each key is declared once, so reading and writing cannot drift apart.
constexpr const char kTapToPay[] = "ttp";
constexpr const char kInvoicing[] = "invoicing";
constexpr const char kPaymentForm[] = "payment_form";
constexpr const char kFullQuillmark[] = "full_quillmark";
constexpr const char kCheckoutPages[] = "checkout_pages";
} // namespace

// Returns the flow's field as stored, so an absent value stays empty here rather than becoming 0.
std::optional<double> Settings::MinimumDurations::seconds(LoadingFlow flow) const {
    switch (flow) {
    case LoadingFlow::tapToPay: return tapToPay;
    case LoadingFlow::invoicing: return invoicing;
    case LoadingFlow::paymentForm: return paymentForm;
    case LoadingFlow::fullQuillmark: return fullQuillmark;
    case LoadingFlow::checkoutPages: return checkoutPages;
    }
    // Reached only for a value outside the enum's named cases.
    return std::nullopt;
}

Result<Settings::MinimumDurations, DecodingError> Settings::MinimumDurations::fromJson(Json::Value json,
                                                                                       const Json::Path& path) {
    using T = Settings::MinimumDurations;
    return Json::fromFields(json, path, Json::field(kTapToPay, &T::tapToPay), Json::field(kInvoicing, &T::invoicing),
                            Json::field(kPaymentForm, &T::paymentForm), Json::field(kFullQuillmark, &T::fullQuillmark),
                            Json::field(kCheckoutPages, &T::checkoutPages));
}

QJsonObject Settings::MinimumDurations::toJson() const {
    QJsonObject o;
    // Every duration is written as a JSON double.
    const auto number = [](double d) { return QJsonValue(d); };
    ContentJson::putOptional(o, kTapToPay, tapToPay, number);
    ContentJson::putOptional(o, kInvoicing, invoicing, number);
    ContentJson::putOptional(o, kPaymentForm, paymentForm, number);
    ContentJson::putOptional(o, kFullQuillmark, fullQuillmark, number);
    ContentJson::putOptional(o, kCheckoutPages, checkoutPages, number);
    return o;
}

Result<Settings, DecodingError> Settings::fromJson(Json::Value json, const Json::Path& path) {
    using T = Settings;
    return Json::fromFields(json, path, Json::field("minimum_durations", &T::minimumDurations));
}

QJsonObject Settings::toJson() const {
    QJsonObject o;
    // The nested durations are written through their own toJson.
    ContentJson::putOptional(o, QStringLiteral("minimum_durations"), minimumDurations,
                             [](const MinimumDurations& d) { return d.toJson(); });
    return o;
}

} // namespace QM::SupportContent
