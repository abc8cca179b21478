/*
 * Turns keyed card details into the card-reference endpoint's JSON request, posts it once and
 * decodes the answer. `requestCardRef` drives the path: `Request::make` checks the card type and
 * normalises the expiry, `toJson` reveals the secrets only into the body, and `HttpExchange` sends
 * it. Each stage that fails returns at once as a `Failure`. That is either a
 * `ManualCardEntryError` kind naming the stage, or the `DecodingError` from parsing.
 * `Response::description` gives a log form in which the card reference never appears.
 */
#include "Architecture/ManualCardEntry/ManualCardEntryCardRef.h"

#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkRequest>

#include "Architecture/ManualCardEntry/ManualCardEntryHosts.h"
#include "Architecture/Namespace.h"
#include "Core/Log.h"
#include "Core/Network/HttpExchange.h"
#include "Core/Network/NetworkAccess.h"
#include "Core/Overloaded.h"
#include "Core/SettingsTable.h"

namespace QM::Architecture::ManualCardEntryCardRef {

namespace {

using Kind = ManualCardEntryError::Kind;

// A card reference answer is a few hundred bytes.
constexpr qint64 maxAnswerBytes = 1024 * 1024;

// The manager every client of the kit on this thread shares.
QNetworkAccessManager& network() { return NetworkAccess::forThisThread(); }

} // namespace

// The card type is derived from the number before anything else is built; an unrecognised number
// fails with `cardRefBadCardType` and no request exists.
Result<Request, ManualCardEntryError> Request::make(const ManualCardEntrySettings& settings,
                                                    const ManualCardExpandedProcessingDetails& details) {
    using R = Result<Request, ManualCardEntryError>;
    // `SkipEmptyParts` drops empty pieces, so "12/" gives one piece. A missing piece then reads as
    // an empty string through `value`.
    const QStringList pieces = details.cardExp.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    const auto type = CardTypes::fromCardNumber(details.cardNumber);
    if (!type) return R::failure(ManualCardEntryError::of(Kind::cardRefBadCardType));
    Request request;
    request.userId = settings.userID;
    request.groupId = settings.groupID;
    request.cardType = *type;
    request.cardNumber = Secret(details.cardNumber);
    request.validationNum = Secret(details.cardCVV);
    // The form only lets "month/year" through; anything else goes out as it stands.
    request.expirationMonth = pieces.value(0);
    const QString year = pieces.value(1);
    bool ok = false;
    const int shortYear = year.toInt(&ok, 10);
    // Two-digit years are widened and four-digit or non-numeric ones kept. For example, "12/27"
    // gives year "2027", "12/2027" stays "2027", and an empty or non-numeric year goes out
    // unchanged.
    request.expirationYear = year.size() == 4 || !ok ? year : QString::number(2000 + shortYear);
    return R::success(std::move(request));
}

// The keys are PascalCase, as the endpoint reads them. This is the one place the card number and
// the security code leave their `Secret` wrappers.
QByteArray Request::toJson() const {
    return Json::serialize(QJsonObject{{QStringLiteral("UserId"), userId},
                                       {QStringLiteral("GroupId"), groupId},
                                       {QStringLiteral("Location"), location},
                                       {QStringLiteral("CurrencyCode"), currencyCode},
                                       {QStringLiteral("CardType"), CardTypes::rawValue(cardType)},
                                       {QStringLiteral("CardNumber"), cardNumber.reveal()},
                                       {QStringLiteral("ExpirationMonth"), expirationMonth},
                                       {QStringLiteral("ExpirationYear"), expirationYear},
                                       {QStringLiteral("ValidationNum"), validationNum.reveal()}});
}

// Each JSON key is bound to its member. `finish` then returns either the filled response or the
// `DecodingError` the reader gathered.
Result<Response, DecodingError> Response::fromJson(Json::Value json, const Json::Path& path) {
    Json::Reader reader(json, path);
    Response response;
    reader.fields(response, Json::field("CardRef", &Response::cardRef), Json::field("CardType", &Response::cardType),
                  Json::field("ErrorCode", &Response::errorCode), Json::field("Message", &Response::message),
                  Json::field("IsDuplicate", &Response::isDuplicate),
                  Json::field("IsSuccessful", &Response::isSuccessful), Json::field("IsError", &Response::isError));
    return reader.finish(std::move(response));
}

QString Response::description() const {
    const auto optional = [](const std::optional<QString>& text) {
        // Absent text prints as "nil". Present text is passed through `Log::outside`, since it
        // came from the server.
        return text ? Log::outside(*text) : QStringLiteral("nil");
    };
    const auto flag = [](bool value) { return value ? QStringLiteral("true") : QStringLiteral("false"); };
    // A present card reference prints only as "<redacted>", so the log shows whether one came back
    // but never its value.
    return QStringLiteral("Response(cardRef: %1, cardType: %2, errorCode: %3, message: %4, isDuplicate: %5, "
                          "isSuccessful: %6, isError: %7)")
        .arg(cardRef ? QStringLiteral("<redacted>") : QStringLiteral("nil"), Log::outside(cardType),
             optional(errorCode), optional(message), flag(isDuplicate), flag(isSuccessful), flag(isError));
}

// Manual-entry errors keep their own description; decoding errors are wrapped as
// "decodingError(...)" so the two stay distinguishable in one string.
QString describe(const Failure& failure) {
    return std::visit(
        overloaded{[](const ManualCardEntryError& e) { return e.description(); },
                   [](const DecodingError& e) { return QStringLiteral("decodingError(%1)").arg(e.description()); }},
        failure);
}

// Only the path is fixed here. The scheme and host come from the payments service entry for the
// mode.
QUrl endpointURL(const Mode& mode) {
    return ManualCardEntryHosts::url(ManualCardEntryHosts::payments, mode,
                                     QStringLiteral("/api/v1/ttp/creditcard/cardref"));
}

QCoro::Task<Result<Response, Failure>> requestCardRef(Mode mode, Secret apiKey, std::optional<QString> challengeToken,
                                                      ManualCardEntrySettings settings,
                                                      ManualCardExpandedProcessingDetails details) {
    using R = Result<Response, Failure>;
    // A request that cannot be built fails before any network traffic.
    auto request = Request::make(settings, details);
    if (!request.isSuccess()) co_return R::failure(request.error());

    QNetworkRequest http(endpointURL(mode));
    http.setTransferTimeout(SettingsTable::cardRefTimeoutMs.value());
    // Basic authentication with the API key as the user name and an empty password: the base64 of
    // "key:".
    http.setRawHeader("Authorization", "Basic " + (apiKey.reveal() + QLatin1Char(':')).toUtf8().toBase64());
    http.setRawHeader("Content-Type", "application/json");
    // The challenge header is set only when a token exists; otherwise the request goes without it.
    if (challengeToken) http.setRawHeader("X-Criminal-ID", challengeToken->toUtf8());

    // The answer is capped at 1 MiB. A larger one does not arrive, and `tooLarge` is set on it.
    auto sending = HttpExchange::send(network(), http, "POST", request.value().toJson(), maxAnswerBytes);
    const HttpExchange::Answer answer = co_await std::move(sending);
    // A transport failure and an oversized answer both become `cardRefUrlSessionError`, carrying
    // the text that explains which happened.
    if (!answer.arrived()) {
        const QString text = answer.tooLarge ? QStringLiteral("answer too large") : answer.transportErrorText;
        co_return R::failure(ManualCardEntryError::carrying(Kind::cardRefUrlSessionError, text));
    }
    // Any status outside 200–299 fails without reading the body.
    if (answer.status < 200 || answer.status > 299)
        co_return R::failure(ManualCardEntryError::of(Kind::cardRefHttpError));
    const QByteArray& body = answer.body;
    // A 2xx answer with no body is its own failure, kept apart from a body that fails to parse.
    if (body.isEmpty()) co_return R::failure(ManualCardEntryError::of(Kind::cardRefNoBodyError));
    const auto document = Json::Document::parse(body);
    // Parse and field-decoding failures are returned as the `DecodingError` side of `Failure`.
    if (!document.isSuccess()) co_return R::failure(document.error());
    auto response = Response::fromJson(document.value().root());
    if (!response.isSuccess()) co_return R::failure(response.error());
    // An answer flagged `IsError` fails even with a 2xx status. `isSuccessful` is not consulted,
    // and a missing card reference still counts as success here; the caller checks for it.
    if (response.value().isError) co_return R::failure(ManualCardEntryError::of(Kind::cardRefSaysItIsError));
    co_return R::success(std::move(response).value());
}

} // namespace QM::Architecture::ManualCardEntryCardRef
