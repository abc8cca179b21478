/*
 * Builds, signs and sends the Tap to Pay service's token and charge requests, and turns the
 * answers into typed results or FiservTTPRequestError. The constructor sets up fixed POST
 * endpoints from one configuration. requestToken and charge both go through send, which joins the
 * environment's host to the endpoint path, signs the body, and maps transport failures and non-2xx
 * statuses to errors. Before a charge, the card's general data is unpacked from base64
 * tag-length-value objects, stripped of listed tags, and packed again. Refusals and unreadable
 * charge answers are then checked for signs that the card was charged.
 */
#include "Processors/Fiserv/FiservTTPServices.h"

#include <QDateTime>
#include <QList>
#include <QMessageAuthenticationCode>
#include <QNetworkRequest>
#include <QRandomGenerator>
#include <QRegularExpression>

#include "API/APIError.h"
#include "Core/Json.h"
#include "Core/Network/HttpExchange.h"
#include "Core/Network/NetworkAccess.h"
#include "Core/SettingsTable.h"
#include "Processors/Fiserv/FiservTTPChargeRequest.h"
#include "Processors/Fiserv/FiservTTPDecoding.h"
#include "Processors/Fiserv/FiservTTPTokenRequest.h"
#include "Processors/Namespace.h"

namespace QM::Processors {

namespace {

// Every endpoint built here uses POST and carries its own copy of the configuration.
FiservTTPEndpoint endpoint(const FiservTTPConfig& config, FiservTTPPath::Kind kind, const char* path,
                           const char* name) {
    return {config, FiservTTPRequestMethod::post, {kind, QString::fromLatin1(path), QString::fromLatin1(name)}};
}

// Turns a refusal's status into the short errorMessage. Any status not listed, for example 403,
// becomes "Unexpected Error".
QString statusText(int status) {
    switch (status) {
    case 400: return QStringLiteral("Bad Request.");
    case 401: return QStringLiteral("Unauthorized");
    case 404: return QStringLiteral("Not Found");
    case 500: return QStringLiteral("Internal Error");
    case 501: return QStringLiteral("Not Implemented");
    case 502: return QStringLiteral("Bad Gateway");
    case 503: return QStringLiteral("Service Unavailable");
    case 504: return QStringLiteral("Gateway Timeout");
    default: return QStringLiteral("Unexpected Error");
    }
}

std::optional<QByteArray> strictBase64(const QString& text) {
    static const QRegularExpression alphabet(
        QStringLiteral("^(?:[A-Za-z0-9+/]{4})*(?:[A-Za-z0-9+/]{2}==|[A-Za-z0-9+/]{3}=)?$"));
    // The pattern accepts only whole four-character groups, with padding allowed only at the very
    // end. "QUJD" and "QUI=" pass, while "QUI" or embedded spaces are rejected before decoding. An
    // empty string passes here and decodes to empty data.
    if (!alphabet.match(text).hasMatch()) return std::nullopt;
    auto decoded = QByteArray::fromBase64Encoding(text.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded) return std::nullopt;
    return *decoded;
}

// One tag-length-value object, with its tag bytes and value bytes kept raw.
struct DataObject {
    QByteArray tag;
    QByteArray value;
};

// Reads tag-length-value objects: multi-byte tags, one length byte, no nesting.
std::optional<QList<DataObject>> readDataObjects(const QByteArray& data) {
    QList<DataObject> objects;
    qsizetype position = 0;
    // Each pass reads one object: its tag bytes, one length byte, then that many value bytes.
    while (position < data.size()) {
        QByteArray tag(1, data.at(position++));
        // The tag grows by one byte while its last byte meets either test. For example, a first
        // byte of 0x82 has low five bits 0x02, so the tag stays one byte long.
        while (position < data.size()) {
            const auto last = static_cast<unsigned char>(tag.back());
            const bool opensLonger = (last & 0x1F) == 0x1F;
            const bool continues = tag.size() >= 2 && (last & 0x3F) == 0x01;
            if (!opensLonger && !continues) break;
            tag.append(data.at(position++));
            // A tag of nine or more bytes rejects the whole data.
            if (tag.size() >= 9) return std::nullopt;
        }
        if (position >= data.size()) return std::nullopt; // no length byte
        const int length = static_cast<unsigned char>(data.at(position++));
        // For example, with bytes 82 02 AA, the length says two bytes but only one remains, so the
        // data is rejected.
        if (position + length > data.size()) return std::nullopt; // value runs past the end
        const QByteArray value = data.mid(position, length);
        position += length;
        // A repeated tag keeps its first position but takes the later value, so the output never
        // holds duplicate tags.
        auto existing = std::find_if(objects.begin(), objects.end(), [&](const DataObject& o) { return o.tag == tag; });
        if (existing != objects.end()) {
            existing->value = value;
        } else {
            objects.append({tag, value});
        }
    }
    return objects;
}

// The processor's id of the charge in an answer's body, however the rest of it reads.
std::optional<QString> transactionIdIn(const QByteArray& body) {
    const auto document = Json::Document::parse(body);
    if (!document.isSuccess()) return std::nullopt;
    // A key missing at any level yields a non-string value, and the function returns none.
    const Json::Value id = document.value().root()["gatewayResponse"]["transactionProcessingDetails"]["transactionId"];
    if (!id.isString()) return std::nullopt;
    return id.toString();
}

// Whether a refusal's body says nothing of a charge, or says it was declined: anything else it
// says of one (approved, or a status the kit does not know) may be a charge that was taken.
bool saysDeclinedOrNothing(const QByteArray& body) {
    // A body that does not decode as a charge answer is treated as saying nothing about a charge.
    const auto answer = decodeFiservTTP<FiservTTPChargeResponse>(body);
    if (!answer.isSuccess()) return true;
    const auto& receipt = answer.value().paymentReceipt;
    if (!receipt || !receipt->processorResponseDetails || !receipt->processorResponseDetails->approvalStatus)
        return true;
    // Only the exact text "DECLINED" counts as a decline. "APPROVED", or any other status, makes
    // the caller mark the outcome unknown.
    return *receipt->processorResponseDetails->approvalStatus == QLatin1String("DECLINED");
}

} // namespace

// Each endpoint carries a copy of the configuration, and requests are sent and signed with that
// copy.
FiservTTPServices::FiservTTPServices(FiservTTPConfig configuration)
    : tokenEndpoint(
          endpoint(configuration, FiservTTPPath::Kind::token, "/ch/security/v1/ttpcredentials", "Token Request")),
      chargeEndpoint(
          endpoint(configuration, FiservTTPPath::Kind::charge, "/ch/payments/v1/charges", "Charges Request")),
      voidEndpoint(endpoint(configuration, FiservTTPPath::Kind::charge, "/ch/payments/v1/cancels", "Void Request")),
      refundEndpoint(endpoint(configuration, FiservTTPPath::Kind::charge, "/ch/payments/v1/refunds", "Refund Request")),
      config(std::move(configuration)),
      // Read once: a settings lookup may read the host's settings file, too slow for every request.
      maxResponseBytes_(SettingsTable::fiservTtpMaxResponseBytes.value()) {}

// Fills the token request entirely from the configuration. The Apple merchant id is passed on as
// is, so it may be absent.
std::optional<QByteArray> FiservTTPServices::tokenRequestBody() const {
    FiservTTPTokenRequest request;
    request.terminalProfileId = config.terminalProfileId;
    request.channel = QStringLiteral("ISV");
    request.accessTokenTimeToLive = 182000;
    request.dynamicDescriptors = {config.merchantCategoryCode, config.merchantName};
    request.merchantDetails = {config.merchantId, config.terminalId};
    request.appleTtpMerchantId = config.appleTtpMerchantId;
    return Json::serialize(request.toJson());
}

// Only the amount, currency, card data, reader ids and merchant ids vary between charges. Every
// other value here is sent the same way on every charge.
std::optional<QByteArray> FiservTTPServices::chargeRequestBody(const ChargeInputs& in) const {
    FiservTTPChargeRequest request;
    request.amount = {in.amount, in.currencyCode};
    request.source = {QStringLiteral("AppleTapToPay"), in.generalCardData,       in.paymentCardData, in.cardReaderId,
                      in.cardReaderTransactionId,      config.appleTtpMerchantId};
    request.transactionDetails = {true, in.merchantOrderId, in.merchantTransactionId};
    request.transactionInteraction = {
        QStringLiteral("POS"),
        QStringLiteral("CONTACTLESS"),
        QStringLiteral("CARD_PRESENT"),
        {QStringLiteral("MOBILE_TERMINAL"), {QStringLiteral("CANNOT_ACCEPT_PIN"), QStringLiteral("CONTACTLESS")}}};
    request.merchantDetails = {config.merchantId, config.terminalId};
    request.additionalDataCommon = {
        {{QStringLiteral("FISERV"), QStringLiteral("NASHVILLE"), QStringLiteral("NORTH"), QStringLiteral("PRIMARY")}}};
    return Json::serialize(request.toJson());
}

// Returns none if the data is absent, is not strict base64, decodes to nothing, or does not read
// as data objects. The caller then refuses to charge.
std::optional<QString> FiservTTPServices::strippedGeneralCardData(const std::optional<QString>& generalCardData) {
    if (!generalCardData) return std::nullopt;
    const auto data = strictBase64(*generalCardData);
    if (!data || data->isEmpty()) return std::nullopt;
    auto objects = readDataObjects(*data);
    if (!objects) return std::nullopt;

    // Card number, service-internal and reader-private data stay on the phone.
    static const QList<QByteArray> removed{QByteArray::fromHex("df8115"), QByteArray::fromHex("df8129"),
                                           QByteArray::fromHex("df31"),   QByteArray::fromHex("9f7c"),
                                           QByteArray::fromHex("5a"),     QByteArray::fromHex("9f15")};
    QByteArray out;
    for (const auto& object : *objects) {
        if (removed.contains(object.tag)) continue;
        out.append(object.tag);
        // One length byte is enough, because every value was read with a one-byte length and so is
        // at most 255 bytes long.
        out.append(static_cast<char>(object.value.size()));
        out.append(object.value);
    }
    // The objects that remain keep the order in which they were read.
    return QString::fromLatin1(out.toBase64());
}

QUrl FiservTTPServices::baseURL(FiservTTPEnvironment environment) {
    // Production is the release mode's environment: its host stays https.
    const bool release = environment == FiservTTPEnvironment::Production;
    switch (environment) {
    case FiservTTPEnvironment::Int: return SettingsTable::fiservTtpIntUrl.value(release);
    case FiservTTPEnvironment::Sandbox: return SettingsTable::fiservTtpSandboxUrl.value(release);
    case FiservTTPEnvironment::Cat: return SettingsTable::fiservTtpCatUrl.value(release);
    case FiservTTPEnvironment::Production: return SettingsTable::fiservTtpProductionUrl.value(release);
    }
    // Reached only for a value outside the enumerators. The empty URL has no scheme or host, so
    // send fails with "Invalid URL".
    return {};
}

// Computes HMAC-SHA256 over the API key, client request id, timestamp and body, joined as decimal
// text with no separators, and returns the result in base64. For example, key "k", id 12345678,
// timestamp 1000 and body "{}" sign the text "k123456781000{}". The headers must carry these same
// id and timestamp values, or the signature will not match.
QString FiservTTPServices::signature(const QString& apiKey, qint64 clientRequestId, qint64 timestamp,
                                     const QString& bodyText, const Secret& secretKey) {
    const QString message = apiKey + QString::number(clientRequestId) + QString::number(timestamp) + bodyText;
    const QByteArray mac =
        QMessageAuthenticationCode::hash(message.toUtf8(), secretKey.reveal().toUtf8(), QCryptographicHash::Sha256);
    return QString::fromLatin1(mac.toBase64());
}

qint64 FiservTTPServices::makeClientRequestId() {
    // Rejection keeps every id equally likely.
    constexpr quint64 range = 90'000'000;
    // limit = floor(4294967296 / 90000000) × 90000000 = 47 × 90000000 = 4230000000. Draws at or
    // above this value are drawn again, so every remainder is equally likely.
    constexpr quint64 limit = (quint64(1) << 32) / range * range;
    quint64 draw = 0;
    do {
        draw = QRandomGenerator::system()->generate();
    } while (draw >= limit);
    // The result always lies between 10000000 and 99999999, so it is an eight-digit number.
    return 10'000'000 + static_cast<qint64>(draw % range);
}

// Returns the raw body for any 2xx status. Every other outcome becomes a FiservTTPRequestError.
// status is set only when an answer with a non-2xx status arrived; otherwise it stays 0.
QCoro::Task<Result<QByteArray, FiservTTPRequestError>> FiservTTPServices::send(FiservTTPEndpoint endpoint,
                                                                               std::optional<QByteArray> body) const {
    using R = Result<QByteArray, FiservTTPRequestError>;
    const auto timeout = timeout_;

    const QUrl base = baseURL(endpoint.fsconfig.environment);
    QUrl url = base;
    // Removes one trailing slash from the base path before appending. For example, base path "/x/"
    // plus "/ch/payments/v1/charges" gives "/x/ch/payments/v1/charges".
    url.setPath(base.path().chopped(base.path().endsWith(QLatin1Char('/')) ? 1 : 0) + endpoint.fspath.path);
    if (!url.isValid() || url.scheme().isEmpty() || url.host().isEmpty()) {
        co_return R::failure({QStringLiteral("Invalid URL"), std::nullopt});
    }
    if (!body) co_return R::failure({QStringLiteral("Missing Body"), std::nullopt});

    QNetworkRequest request(url);
    request.setTransferTimeout(static_cast<int>(timeout.count()));
    const QString bodyText = QString::fromUtf8(*body);
    // The timestamp and request id are made once and used for both the headers and the signature.
    const qint64 timestamp = QDateTime::currentMSecsSinceEpoch();
    const qint64 clientRequestId = makeClientRequestId();
    const auto& config = endpoint.fsconfig;
    request.setRawHeader("Accept", "application/json");
    request.setRawHeader("Content-Type", "application/json");
    request.setRawHeader("Accept-language", "en");
    request.setRawHeader("Auth-Token-Type", "HMAC");
    request.setRawHeader("Timestamp", QByteArray::number(timestamp));
    request.setRawHeader("Api-Key", config.apiKey.toUtf8());
    request.setRawHeader("Client-Request-Id", QByteArray::number(clientRequestId));
    request.setRawHeader("Authorization",
                         signature(config.apiKey, clientRequestId, timestamp, bodyText, config.secretKey).toLatin1());

    const qint64 limit = maxResponseBytes_;
    auto sending = HttpExchange::send(NetworkAccess::forThisThread(), request, rawValue(endpoint.fsmethod).toLatin1(),
                                      *body, limit);
    const HttpExchange::Answer answer = co_await std::move(sending);
    // An answer cut off at the size limit counts as sent with an unknown outcome.
    if (answer.tooLarge)
        co_return R::failure({QStringLiteral("Response Too Large"),
                              QStringLiteral("The answer is larger than %1 bytes.").arg(limit), true});
    // Whether a request that got no answer may still have reached the server is left to
    // NetworkError.
    if (!answer.arrived())
        co_return R::failure({QStringLiteral("Unknown Error"), answer.transportErrorText,
                              NetworkError{answer.transportError, answer.transportErrorText}.mayHaveArrived()});
    if (answer.status >= 200 && answer.status <= 299) co_return R::success(answer.body);
    // A server error may come from a gateway that gave up after passing the request on.
    const bool mayHaveBeenTaken = answer.status >= 500 && answer.status <= 599;
    // The body of the refusal becomes failureReason, which charge later reads again as JSON.
    co_return R::failure({statusText(answer.status), QString::fromUtf8(answer.body), mayHaveBeenTaken, answer.status});
}

// An answer that cannot be decoded is a plain failure, and its outcome is not marked unknown.
QCoro::Task<Result<FiservTTPTokenResponse, FiservTTPRequestError>>
FiservTTPServices::requestToken(FiservTTPEndpoint endpoint, std::optional<QByteArray> body) const {
    using R = Result<FiservTTPTokenResponse, FiservTTPRequestError>;
    auto sending = send(std::move(endpoint), std::move(body));
    const auto data = co_await std::move(sending);
    if (!data.isSuccess()) co_return R::failure(data.error());
    auto decoded = decodeFiservTTP<FiservTTPTokenResponse>(data.value());
    if (!decoded.isSuccess()) co_return R::failure({QStringLiteral("Decode Response"), decoded.error().description()});
    co_return R::success(std::move(decoded).value());
}

QCoro::Task<Result<FiservTTPChargeResponse, FiservTTPRequestError>>
FiservTTPServices::charge(ContactlessReadResult readResult, Decimal amount, QString currencyCode,
                          QString merchantOrderId, QString merchantTransactionId, QString cardReaderId) const {
    using R = Result<FiservTTPChargeResponse, FiservTTPRequestError>;
    const FiservTTPRequestError corrupt{QStringLiteral("Payment Card data missing or corrupt."), std::nullopt};
    const auto general = strippedGeneralCardData(readResult.generalCardData);
    // Card data that is missing or cannot be stripped stops the charge before anything is sent.
    if (!general || !readResult.paymentCardData) co_return R::failure(corrupt);

    const auto body = chargeRequestBody({amount, currencyCode, merchantOrderId, merchantTransactionId, cardReaderId,
                                         *general, *readResult.paymentCardData, readResult.id});
    auto sending = send(chargeEndpoint, body);
    const auto data = co_await std::move(sending);
    if (!data.isSuccess()) {
        FiservTTPRequestError error = data.error();
        // Only refusals that carry an answer body are examined. Transport failures have status 0
        // and pass through unchanged.
        if (error.status != 0 && error.failureReason) {
            const QByteArray answer = error.failureReason->toUtf8();
            // A refusal whose body reads as a charge the processor did not decline contradicts
            // itself: the card may have been charged.
            if (!saysDeclinedOrNothing(answer)) error.isOutcomeUnknown = true;
            error.transactionId = transactionIdIn(answer);
        }
        co_return R::failure(std::move(error));
    }
    auto decoded = decodeFiservTTP<FiservTTPChargeResponse>(data.value());
    if (!decoded.isSuccess()) {
        // The service accepted the charge but its answer could not be read, so the card may have
        // been charged. The id is still taken from the raw body when it is present there.
        FiservTTPRequestError error{QStringLiteral("Decode Response"), decoded.error().description(), true};
        error.transactionId = transactionIdIn(data.value());
        co_return R::failure(std::move(error));
    }
    co_return R::success(std::move(decoded).value());
}

} // namespace QM::Processors
