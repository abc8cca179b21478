#include "SupportContent/Settings.h"

#include "SupportContent/ContentJson.h"

namespace QM::Support {

namespace {
const QString kTapToPay = QStringLiteral("ttp");
const QString kInvoicing = QStringLiteral("invoicing");
const QString kPaymentForm = QStringLiteral("payment_form");
const QString kFullQuillmark = QStringLiteral("full_quillmark");
const QString kCheckoutPages = QStringLiteral("checkout_pages");
} // namespace

std::optional<double> Settings::MinimumDurations::seconds(LoadingFlow flow) const {
    switch (flow) {
    case LoadingFlow::tapToPay: return tapToPay;
    case LoadingFlow::invoicing: return invoicing;
    case LoadingFlow::paymentForm: return paymentForm;
    case LoadingFlow::fullQuillmark: return fullQuillmark;
    case LoadingFlow::checkoutPages: return checkoutPages;
    }
    return std::nullopt;
}

Result<Settings::MinimumDurations, DecodingError> Settings::MinimumDurations::fromJson(const QJsonValue& json,
                                                                                      const QString& path) {
    Json::Reader r(json, path);
    MinimumDurations d;
    d.tapToPay = ContentJson::optionalNumber(r, kTapToPay);
    d.invoicing = ContentJson::optionalNumber(r, kInvoicing);
    d.paymentForm = ContentJson::optionalNumber(r, kPaymentForm);
    d.fullQuillmark = ContentJson::optionalNumber(r, kFullQuillmark);
    d.checkoutPages = ContentJson::optionalNumber(r, kCheckoutPages);
    return r.finish(std::move(d));
}

QJsonObject Settings::MinimumDurations::toJson() const {
    QJsonObject o;
    const auto number = [](double d) { return QJsonValue(d); };
    ContentJson::putOptional(o, kTapToPay, tapToPay, number);
    ContentJson::putOptional(o, kInvoicing, invoicing, number);
    ContentJson::putOptional(o, kPaymentForm, paymentForm, number);
    ContentJson::putOptional(o, kFullQuillmark, fullQuillmark, number);
    ContentJson::putOptional(o, kCheckoutPages, checkoutPages, number);
    return o;
}

Result<Settings, DecodingError> Settings::fromJson(const QJsonValue& json, const QString& path) {
    Json::Reader r(json, path);
    Settings s;
    s.minimumDurations = r.optionalModel<MinimumDurations>(QStringLiteral("minimum_durations"));
    return r.finish(std::move(s));
}

QJsonObject Settings::toJson() const {
    QJsonObject o;
    ContentJson::putOptional(o, QStringLiteral("minimum_durations"), minimumDurations,
                             [](const MinimumDurations& d) { return d.toJson(); });
    return o;
}

} // namespace QM::Support
