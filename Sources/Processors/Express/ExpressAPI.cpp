#include "Processors/Express/ExpressAPI.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QXmlStreamWriter>

#include <qcoro/qcoronetworkreply.h>

#include <Quillmark/Mode.h>

#include "API/APIError.h"
#include "Core/Log.h"
#include "Core/Setting.h"
#include "Processors/Express/ExpressTransactionParser.h"

namespace QM {

namespace {

using SaleResult = Result<ExpressTransaction, APIError>;

const QString errorDomain = QStringLiteral("ExpressAPI");
enum ErrorCode { releaseMode = 1, httpStatus = 2, malformedAnswer = 3, oversizedAnswer = 4 };
constexpr int requestTimeoutMs = 60'000;

APIError unknownError(int code, const QString& text) {
    return APIError::unknown(UnderlyingError{errorDomain, code, text, std::nullopt});
}

// Deployment values of the certification service and its test card.
QString setting(const char* key, const char* defaultValue) {
    return Setting::string(QString::fromLatin1(key), QString::fromLatin1(defaultValue));
}

} // namespace

ExpressAPI::ExpressAPI(const Mode& mode) : isRelease_(mode.isRelease()) {}

QUrl ExpressAPI::serviceURL() { return QUrl(setting("express_service_url", "https://certification.express-gateway.example/")); }

QByteArray ExpressAPI::requestBody(const Decimal& amount, const WorldPayCredentials& credentials,
                                   const QString& ticketNumber, const QString& referenceNumber) {
    QByteArray body;
    QXmlStreamWriter xml(&body);
    xml.setAutoFormatting(true);
    xml.setAutoFormattingIndent(4);
    const auto element = [&xml](const char* name, const QString& value = {}) {
        xml.writeTextElement(QString::fromLatin1(name), value);
    };

    xml.writeStartElement(QStringLiteral("CreditCardSale"));
    xml.writeAttribute(QStringLiteral("xmlns"), setting("express_namespace", "https://transaction.express-gateway.example"));

    xml.writeStartElement(QStringLiteral("Credentials"));
    element("AccountID", credentials.accountId);
    element("AccountToken", credentials.accountToken);
    element("AcceptorID", credentials.acceptorId);
    xml.writeEndElement();

    xml.writeStartElement(QStringLiteral("Application"));
    element("ApplicationID", credentials.applicationId);
    element("ApplicationName", credentials.applicationName);
    element("ApplicationVersion", credentials.applicationVersion);
    xml.writeEndElement();

    xml.writeStartElement(QStringLiteral("Card"));
    for (const char* name : {"MagneprintData", "EncryptedTrack2Data", "EncryptedTrack1Data", "EncryptedCardData",
                             "CardDataKeySerialNumber", "EncryptedFormat", "Track2Data", "Track1Data"})
        element(name);
    element("CardNumber", setting("express_test_card_number", "4111111111111111"));
    element("ExpirationMonth", setting("express_test_card_expiration_month", "12"));
    element("ExpirationYear", setting("express_test_card_expiration_year", "30"));
    element("CVV", setting("express_test_card_cvv", "123"));
    xml.writeEndElement();

    xml.writeStartElement(QStringLiteral("Transaction"));
    // Exact decimal rounding, never through binary floating point.
    element("TransactionAmount", amount.rounded(2, Decimal::Rounding::plain).toString(2));
    element("MarketCode", QStringLiteral("0"));
    element("ReferenceNumber", referenceNumber);
    element("TicketNumber", ticketNumber);
    element("PartialApprovedFlag", QStringLiteral("1"));
    element("DuplicateCheckDisableFlag", QStringLiteral("1"));
    element("PaymentType", QStringLiteral("0"));
    element("SubmissionType", QStringLiteral("0"));
    element("NetworkTransactionID");
    xml.writeEndElement();

    xml.writeStartElement(QStringLiteral("Terminal"));
    element("TerminalID", QStringLiteral("0001"));
    for (const char* name : {"TerminalType", "TerminalCapabilityCode", "TerminalEnvironmentCode", "CardPresentCode",
                             "CVVPresenceCode", "CardInputCode", "CardholderPresentCode", "MotoECICode"})
        element(name, QStringLiteral("0"));
    xml.writeEndElement();

    xml.writeStartElement(QStringLiteral("ExtendedParameters"));
    xml.writeCharacters(QString());
    xml.writeEndElement();

    xml.writeEndElement();
    return body;
}

QCoro::Task<Result<ExpressTransaction, APIError>> ExpressAPI::performTransaction(Decimal amount,
                                                                                 WorldPayCredentials merchantCredentials,
                                                                                 QString ticketNumber,
                                                                                 QString referenceNumber) {
    if (isRelease_) {
        // The service is the processor's certification host with a test card: never for real sales.
        Log::shared().log(QStringLiteral("*** XML card sale refused in release mode"), Log::Severity::error);
        co_return SaleResult::failure(
            unknownError(releaseMode, QStringLiteral("The XML card sale is available in test modes only.")));
    }

    QNetworkAccessManager manager;
    QNetworkRequest request(serviceURL());
    request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("text/xml"));
    request.setTransferTimeout(requestTimeoutMs);
    QNetworkReply* reply =
        manager.post(request, requestBody(amount, merchantCredentials, ticketNumber, referenceNumber));
    bool oversized = false;
    QObject::connect(reply, &QNetworkReply::downloadProgress, reply, [reply, &oversized](qint64 received, qint64 total) {
        if (received > ExpressTransactionParser::maximumBodySize || total > ExpressTransactionParser::maximumBodySize) {
            oversized = true;
            reply->abort();
        }
    });
    co_await qCoro(reply).waitForFinished();

    if (oversized) co_return SaleResult::failure(unknownError(oversizedAnswer, QStringLiteral("The answer is too large.")));
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (!status.isValid()) {
        Log::shared().log(QStringLiteral("*** XML card sale failed: ") + reply->errorString(), Log::Severity::error);
        co_return SaleResult::failure(
            APIError::unknown(UnderlyingError{QStringLiteral("QNetworkReply"), static_cast<int>(reply->error()),
                                              reply->errorString(), std::nullopt}));
    }
    const QByteArray data = reply->readAll();
    const int statusCode = status.toInt();
    if (statusCode < 200 || statusCode > 299) {
        Log::shared().log(QStringLiteral("*** XML card sale answered with HTTP status %1").arg(statusCode),
                          Log::Severity::error);
        co_return SaleResult::failure(
            unknownError(httpStatus, QStringLiteral("The card-sale service answered with status %1.").arg(statusCode)));
    }

    auto parsed = ExpressTransactionParser::parse(data);
    if (!parsed.isSuccess()) {
        Log::shared().log(QStringLiteral("*** XML card sale answer unreadable: ") + parsed.error().description(),
                          Log::Severity::error);
        co_return SaleResult::failure(unknownError(malformedAnswer, parsed.error().description()));
    }
    ExpressTransaction transaction = std::move(parsed).value();

    // Only response code 0 is an approval; anything else the service said is a decline.
    if (transaction.expressResponseCode.isEmpty()) {
        co_return SaleResult::failure(APIError::processor(ProcessorError::missingValue()));
    }
    const ExpressResponseCode code = expressResponseCodeFromText(transaction.expressResponseCode);
    if (code != ExpressResponseCode::approved) {
        const std::optional<QString> message = transaction.expressResponseMessage.isEmpty()
                                                   ? std::nullopt
                                                   : std::optional<QString>(transaction.expressResponseMessage);
        Log::shared().log(QStringLiteral("*** XML card sale declined: code %1").arg(transaction.expressResponseCode),
                          Log::Severity::info);
        co_return SaleResult::failure(APIError::processor(
            ProcessorError::transactionDeclined(ProcessorResponseCode::express(code, message))));
    }
    if (transaction.transactionID.isEmpty()) {
        co_return SaleResult::failure(APIError::processor(ProcessorError::missingValue()));
    }
    Log::shared().log(QStringLiteral("*** XML card sale approved: transaction ") + transaction.transactionID,
                      Log::Severity::info);
    co_return SaleResult::success(std::move(transaction));
}

} // namespace QM
