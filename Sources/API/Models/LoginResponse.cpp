/*
 * Decodes, encodes and describes the backend's answer to the token login. fromJson reads
 * loginStatus first and uses it to choose how the "login" object is read: as a success with its
 * token, or as an enrollment step carrying only a URL. It then reads the optional module URLs, the
 * tapToPayRates key, which must be present but may be null, and the showTtpAffordance flag. toJson
 * writes the same keys that fromJson reads. The description functions mask the access token and
 * every "qm-auth" query value, so their text can go to a log.
 */
#include "API/Models/LoginResponse.h"

#include "Core/TextMasking.h"
#include <QStringList>

#include "API/Models/ModelReading.h"
#include "API/Namespace.h"

namespace QM::API {

namespace {

// These are the only loginStatus texts accepted, compared exactly; any other text fails decoding
// through ModelReading::rawValue.
enum class LoginKind { success, needsEnrollment };
constexpr std::pair<const char*, LoginKind> loginKinds[] = {
    {"LoginSuccess", LoginKind::success},
    {"NeedsEnrollment", LoginKind::needsEnrollment},
};

// fromJson and toJson share these key texts so both sides use one spelling. Note that the key
// "fullQuillMarkUrl" is spelled differently from the field fullQuillmark, and the key text is what
// gets matched.
constexpr const char invoicingKey[] = "invoicingModuleUrl";
constexpr const char paymentFormKey[] = "paymentFormModuleUrl";
constexpr const char virtualTerminalKey[] = "virtualTerminalUrl";
constexpr const char fullQuillmarkKey[] = "fullQuillMarkUrl";
constexpr const char checkoutPagesKey[] = "checkoutPagesUrl";

// The URL's text with every "qm-auth" value shown as asterisks; nil when absent or unusable.
QString maskedURL(const std::optional<QUrl>& url) {
    // An absent or invalid URL prints as "nil", like every absent optional in these descriptions.
    if (!url || !url->isValid()) return QStringLiteral("nil");
    QUrl masked = *url;
    if (url->hasQuery()) {
        QList<QueryItem> items;
        // The fully encoded query is split by hand on '&' and then on the first '='. This keeps
        // percent escapes intact. A piece without '=' becomes an item with a null value, and the
        // rebuild below writes it back without '='. For example, "a=1&flag&qm-auth=xyz" becomes
        // "a=1&flag&qm-auth=********".
        for (const QString& piece : url->query(QUrl::FullyEncoded).split(QLatin1Char('&'))) {
            const qsizetype equals = piece.indexOf(QLatin1Char('='));
            items.append(equals < 0 ? QueryItem{piece, QString()}
                                    : QueryItem{piece.left(equals), piece.mid(equals + 1)});
        }
        QStringList pieces;
        for (const auto& [name, value] : replacingAuthQueryItem(items, QStringLiteral("********")))
            pieces.append(value.isNull() ? name : name + QLatin1Char('=') + value);
        // TolerantMode accepts the rebuilt query even when strict parsing would not. If the result
        // is still invalid, "nil" is printed instead of any unmasked text.
        masked.setQuery(pieces.join(QLatin1Char('&')), QUrl::TolerantMode);
    }
    return masked.isValid() ? masked.toString() : QStringLiteral("nil");
}

QString optionalDouble(const std::optional<double>& value) {
    return value ? QString::number(*value) : QStringLiteral("nil");
}

// An absent URL adds no key at all. fromJson reads a missing key back as absent, because these
// module keys are optional.
void insertURL(QJsonObject& object, const QString& key, const std::optional<QUrl>& url) {
    if (url) object.insert(key, url->toString(QUrl::FullyEncoded));
}

// An absent rate is left out rather than written as null, matching the optional number reads in
// fromJson.
void insertDouble(QJsonObject& object, const QString& key, const std::optional<double>& value) {
    if (value) object.insert(key, *value);
}

// accessToken and status are required here, while settings and user may be missing. finish then
// yields either the filled Success or the decoding error the reader recorded.
Result<LoginResponse::LoginStatus::Success, DecodingError> readSuccess(Json::Value json, const Json::Path& path) {
    Json::Reader reader(json, path);
    LoginResponse::LoginStatus::Success success;
    success.accessToken = reader.string("accessToken");
    success.status = reader.model<Status>("status");
    success.settings = reader.optionalModel<LoginSettings>("settings");
    success.user = reader.optionalModel<User>("user");
    return reader.finish(success);
}

} // namespace

// Both accessors are empty for NeedsEnrollment, because only the Success alternative carries a
// status and settings.
std::optional<Status> LoginResponse::LoginStatus::status() const {
    if (const auto* s = success()) return s->status;
    return std::nullopt;
}

std::optional<LoginSettings> LoginResponse::LoginStatus::settings() const {
    if (const auto* s = success()) return s->settings;
    return std::nullopt;
}

// The access token is shown through maskMiddle, and the user is left out entirely.
QString LoginResponse::LoginStatus::Success::description() const {
    return QStringLiteral("Success(accessToken: %1, status: %2, settings: %3)")
        .arg(maskMiddle(accessToken), status.description(), settings ? settings->description() : QStringLiteral("nil"));
}

QString LoginResponse::LoginStatus::description() const {
    if (const auto* s = success()) return QStringLiteral("success(%1)").arg(s->description());
    // Any status that is not a success holds NeedsEnrollment, since the variant has exactly two
    // alternatives; that is why this dereference holds. The enrollment URL is shown unmasked.
    return QStringLiteral("needsEnrollment(NeedsEnrollment(url: %1))").arg(needsEnrollment()->url.toString());
}

QString LoginResponse::WebFeatureURLs::description() const {
    return QStringLiteral("WebFeatureURLs(invoicing: %1, paymentForm: %2, virtualTerminal: %3, fullQuillmark: %4, "
                          "checkoutPages: %5)")
        .arg(maskedURL(invoicing), maskedURL(paymentForm), maskedURL(virtualTerminal), maskedURL(fullQuillmark),
             maskedURL(checkoutPages));
}

QString LoginResponse::TapToPayRates::description() const {
    return QStringLiteral("TapToPayRates(ttpFeeValue: %1, ttpFeeCap: %2, vtfFeeValue: %3, vtfFeeCap: %4)")
        .arg(optionalDouble(ttpFeeValue), optionalDouble(ttpFeeCap), optionalDouble(vtfFeeValue),
             optionalDouble(vtfFeeCap));
}

Result<LoginResponse, DecodingError> LoginResponse::fromJson(Json::Value json, const Json::Path& path) {
    using R = Result<LoginResponse, DecodingError>;
    Json::Reader reader(json, path);
    LoginResponse response;

    // loginStatus is read before "login" so the branch is known. Both keys are required. If either
    // fails, the function returns before kind or login is dereferenced.
    const auto kind = ModelReading::rawValue(reader, "loginStatus", loginKinds);
    const auto login = reader.member("login", true);
    if (!reader.ok()) return R::failure(*reader.error());
    // Nested readers get child paths, so an error inside "login" reports that location.
    const Json::Path loginPath = path.child("login");
    if (*kind == LoginKind::success) {
        auto success = readSuccess(*login, loginPath);
        if (!success.isSuccess()) return R::failure(success.error());
        response.status.value = success.value();
    } else {
        Json::Reader enrollment(*login, loginPath);
        const auto url = ModelReading::url(enrollment, "webViewUrl");
        if (!enrollment.ok()) return R::failure(*enrollment.error());
        response.status.value = LoginStatus::NeedsEnrollment{*url};
    }

    // moduleUrls may be absent, and each URL inside it may be absent too. A present value that is
    // not a valid URL still fails the whole decode.
    if (const auto urls = reader.member("moduleUrls", true)) {
        Json::Reader r(*urls, path.child("moduleUrls"));
        auto& w = response.webFeatureURLs;
        w.invoicing = ModelReading::url(r, invoicingKey, false);
        w.paymentForm = ModelReading::url(r, paymentFormKey, false);
        w.virtualTerminal = ModelReading::url(r, virtualTerminalKey, false);
        w.fullQuillmark = ModelReading::url(r, fullQuillmarkKey, false);
        w.checkoutPages = ModelReading::url(r, checkoutPagesKey, false);
        if (!r.ok()) return R::failure(*r.error());
    }

    // The key must be there, although its value may be null.
    if (reader.ok() && reader.value("tapToPayRates").isUndefined())
        reader.fail("tapToPayRates", QStringLiteral("required key is missing"));
    // The key's presence is checked just above, so here it is read as optional and a null value
    // leaves tapToPayRates empty. Inside the object, each of the four rates is an optional number.
    if (const auto rates = reader.member("tapToPayRates", false)) {
        Json::Reader r(*rates, path.child("tapToPayRates"));
        TapToPayRates t;
        t.ttpFeeValue = r.optionalNumber("ttpFeeValue");
        t.ttpFeeCap = r.optionalNumber("ttpFeeCap");
        t.vtfFeeValue = r.optionalNumber("vtfFeeValue");
        t.vtfFeeCap = r.optionalNumber("vtfFeeCap");
        if (!r.ok()) return R::failure(*r.error());
        response.tapToPayRates = t;
    }

    // showTtpAffordance is a required boolean. finish returns any failure recorded on the
    // top-level reader, including the missing tapToPayRates key.
    response.showTtpAffordance = reader.boolean("showTtpAffordance");
    return reader.finish(response);
}

QJsonObject LoginResponse::toJson() const {
    QJsonObject object;
    // This mirrors fromJson. A success writes "LoginSuccess" with its whole login object.
    // Otherwise "NeedsEnrollment" is written with only webViewUrl.
    if (const auto* success = status.success()) {
        QJsonObject login{{QStringLiteral("accessToken"), success->accessToken},
                          {QStringLiteral("status"), success->status.toJson()}};
        // settings and user are left out when absent, matching their optional reads in
        // readSuccess.
        if (success->settings) login.insert(QStringLiteral("settings"), success->settings->toJson());
        if (success->user) login.insert(QStringLiteral("user"), success->user->toJson());
        object.insert(QStringLiteral("loginStatus"), QStringLiteral("LoginSuccess"));
        object.insert(QStringLiteral("login"), login);
    } else {
        object.insert(QStringLiteral("loginStatus"), QStringLiteral("NeedsEnrollment"));
        object.insert(
            QStringLiteral("login"),
            QJsonObject{{QStringLiteral("webViewUrl"), status.needsEnrollment()->url.toString(QUrl::FullyEncoded)}});
    }
    QJsonObject urls;
    insertURL(urls, invoicingKey, webFeatureURLs.invoicing);
    insertURL(urls, paymentFormKey, webFeatureURLs.paymentForm);
    insertURL(urls, virtualTerminalKey, webFeatureURLs.virtualTerminal);
    insertURL(urls, fullQuillmarkKey, webFeatureURLs.fullQuillmark);
    insertURL(urls, checkoutPagesKey, webFeatureURLs.checkoutPages);
    // moduleUrls is always written, even as an empty object, which fromJson accepts.
    object.insert(QStringLiteral("moduleUrls"), urls);
    if (tapToPayRates) {
        QJsonObject rates;
        insertDouble(rates, QStringLiteral("ttpFeeValue"), tapToPayRates->ttpFeeValue);
        insertDouble(rates, QStringLiteral("ttpFeeCap"), tapToPayRates->ttpFeeCap);
        insertDouble(rates, QStringLiteral("vtfFeeValue"), tapToPayRates->vtfFeeValue);
        insertDouble(rates, QStringLiteral("vtfFeeCap"), tapToPayRates->vtfFeeCap);
        object.insert(QStringLiteral("tapToPayRates"), rates);
    } else {
        // This is written as null rather than omitted, because fromJson fails when the
        // tapToPayRates key is missing.
        object.insert(QStringLiteral("tapToPayRates"), QJsonValue::Null);
    }
    object.insert(QStringLiteral("showTtpAffordance"), showTtpAffordance);
    return object;
}

QString LoginResponse::description() const {
    return QStringLiteral("LoginResponse(status: %1, webFeatureURLs: %2, tapToPayRates: %3, showTtpAffordance: %4)")
        .arg(status.description(), webFeatureURLs.description(),
             tapToPayRates ? tapToPayRates->description() : QStringLiteral("nil"),
             showTtpAffordance ? QStringLiteral("true") : QStringLiteral("false"));
}

} // namespace QM::API
