/*
 * Sends a credit card sale as XML to a configured service and turns the answer into a transaction
 * or an error. requestBody lays the request out line by line through XmlLines, escaping every
 * element value. performTransaction refuses to run in release mode, then posts the body with a
 * transfer timeout and a cap on the answer's size. It checks the answer in a fixed order: size,
 * transport, HTTP status, parsing, response code, transaction id. Each failure is logged with the
 * sale named by its amount, ticket and reference.
 */
#include "Processors/Express/ExpressAPI.h"

#include <QNetworkRequest>

#include <Quillmark/Mode.h>

#include "API/APIError.h"
#include "Core/Log.h"
#include "Core/Network/HttpExchange.h"
#include "Core/Network/NetworkAccess.h"
#include "Core/SettingsTable.h"
#include "Processors/Express/ExpressTransactionParser.h"
#include "Processors/Namespace.h"

namespace QM::Processors {

namespace {

using SaleResult = Result<ExpressTransaction, APIError>;

const QString errorDomain = QStringLiteral("ExpressAPI");
// Codes for failures raised here rather than by the network layer or the parser, all under
// errorDomain.
enum ErrorCode { releaseMode = 1, httpStatus = 2, malformedAnswer = 3, oversizedAnswer = 4 };
// Passed to setTransferTimeout, so the exchange is aborted after 60 seconds with no data moving,
// not after 60 seconds in total.
constexpr int requestTimeoutMs = 60'000;

APIError unknownError(int code, const QString& text) {
    return APIError::unknown(UnderlyingError{errorDomain, code, text, std::nullopt});
}

// Text safe inside an element or a double-quoted attribute. Characters that
// XML 1.0 cannot carry at all are left out.
QString escaped(const QString& value) {
    QString out;
    out.reserve(value.size());
    for (const QChar c : value) {
        switch (c.unicode()) {
        case '&': out += QLatin1String("&amp;"); break;
        case '<': out += QLatin1String("&lt;"); break;
        case '>': out += QLatin1String("&gt;"); break;
        case '"': out += QLatin1String("&quot;"); break;
        case '\'': out += QLatin1String("&apos;"); break;
        // Written as a reference because XML parsers turn a literal carriage return into a
        // newline.
        case '\r': out += QLatin1String("&#13;"); break;
        default:
            // Below U+0020 only tab and newline survive; e.g. "A\x01B" becomes "AB".
            if (c.unicode() >= 0x20 || c == u'\t' || c == u'\n') out += c;
        }
    }
    return out;
}

// The service reads the body in a fixed layout: one element per line, the root
// indented by 8 spaces and each level by 4 more, nothing after the root's end.
struct XmlLines {
    QString text;
    // Counts open elements; open and close must pair, or every later line is indented wrongly.
    int depth = 0;

    void line(const QString& content) {
        // A newline goes only between lines, so the text ends right after the root's closing tag.
        if (!text.isEmpty()) text += QLatin1Char('\n');
        // Example: the root sits at depth 0 with 8 spaces, its children at 12, and the fields
        // inside Card at 16.
        text += QString(8 + 4 * depth, QLatin1Char(' ')) + content;
    }
    void open(const char* name, const QString& attributes = {}) {
        // attributes is inserted as given, so the caller escapes any value in it, as requestBody
        // does for the namespace.
        line(QStringLiteral("<%1%2>").arg(QLatin1String(name), attributes));
        ++depth;
    }
    void close(const char* name) {
        // Depth drops before the line is written so the closing tag lines up with its opening tag.
        --depth;
        line(QStringLiteral("</%1>").arg(QLatin1String(name)));
    }
    void element(const char* name, const QString& value = {}) {
        // An empty value still gives an opening and a closing tag on one line, never a
        // self-closing tag.
        line(QStringLiteral("<%1>%2</%1>").arg(QLatin1String(name), escaped(value)));
    }
};

// The sale as a line names it: what its request carried (never the card) and the service's
// transaction id when the answer gave one.
QString saleNamed(const Decimal& amount, const QString& ticketNumber, const QString& referenceNumber,
                  const QString& transactionID = {}) {
    // A transaction id that is empty or only spaces prints as "none".
    return QStringLiteral("amount %1, ticket %2, reference %3, transaction id %4")
        .arg(amount.rounded(2, Decimal::Rounding::plain).toString(2), Log::outside(ticketNumber),
             Log::outside(referenceNumber),
             transactionID.trimmed().isEmpty() ? QStringLiteral("none") : Log::outside(transactionID));
}

} // namespace

// Release mode is read once here; performTransaction checks only the stored flag.
ExpressAPI::ExpressAPI(const Mode& mode) : isRelease_(mode.isRelease()) {}

QUrl ExpressAPI::serviceURL() { return SettingsTable::expressServiceUrl.value(false); }

QByteArray ExpressAPI::requestBody(const Decimal& amount, const WorldPayCredentials& credentials,
                                   const QString& ticketNumber, const QString& referenceNumber) {
    XmlLines xml;
    // The namespace value is escaped here because open inserts attributes unescaped.
    xml.open("CreditCardSale", QStringLiteral(" xmlns=\"%1\"").arg(escaped(SettingsTable::expressNamespace.value())));

    xml.open("Credentials");
    xml.element("AccountID", credentials.accountId);
    xml.element("AccountToken", credentials.accountToken);
    xml.element("AcceptorID", credentials.acceptorId);
    xml.close("Credentials");

    xml.open("Application");
    xml.element("ApplicationID", credentials.applicationId);
    xml.element("ApplicationName", credentials.applicationName);
    xml.element("ApplicationVersion", credentials.applicationVersion);
    xml.close("Application");

    xml.open("Card");
    // These card fields are sent present but empty.
    for (const char* name : {"MagneprintData", "EncryptedTrack2Data", "EncryptedTrack1Data", "EncryptedCardData",
                             "CardDataKeySerialNumber", "EncryptedFormat", "Track2Data", "Track1Data"})
        xml.element(name);
    xml.element("CardNumber", SettingsTable::expressTestCardNumber.value());
    xml.element("ExpirationMonth", SettingsTable::expressTestCardExpirationMonth.value());
    xml.element("ExpirationYear", SettingsTable::expressTestCardExpirationYear.value());
    xml.element("CVV", SettingsTable::expressTestCardCvv.value());
    xml.close("Card");

    xml.open("Transaction");
    // Exact decimal rounding, never through binary floating point.
    xml.element("TransactionAmount", amount.rounded(2, Decimal::Rounding::plain).toString(2));
    xml.element("MarketCode", QStringLiteral("0"));
    xml.element("ReferenceNumber", referenceNumber);
    xml.element("TicketNumber", ticketNumber);
    xml.element("PartialApprovedFlag", QStringLiteral("1"));
    xml.element("DuplicateCheckDisableFlag", QStringLiteral("1"));
    xml.element("PaymentType", QStringLiteral("0"));
    xml.element("SubmissionType", QStringLiteral("0"));
    xml.element("NetworkTransactionID");
    xml.close("Transaction");

    xml.open("Terminal");
    xml.element("TerminalID", QStringLiteral("0001"));
    for (const char* name : {"TerminalType", "TerminalCapabilityCode", "TerminalEnvironmentCode", "CardPresentCode",
                             "CVVPresenceCode", "CardInputCode", "CardholderPresentCode", "MotoECICode"})
        xml.element(name, QStringLiteral("0"));
    xml.close("Terminal");

    // The service expects this one's tags on two lines.
    xml.open("ExtendedParameters");
    xml.close("ExtendedParameters");

    xml.close("CreditCardSale");
    // UTF-8, with no XML declaration line before the root.
    return xml.text.toUtf8();
}

// Parameters are taken by value so they stay alive in the coroutine frame across the co_await
// below.
QCoro::Task<Result<ExpressTransaction, APIError>>
ExpressAPI::performTransaction(Decimal amount, WorldPayCredentials merchantCredentials, QString ticketNumber,
                               QString referenceNumber) {
    // Checked before any request is built, so nothing is sent in release mode.
    if (isRelease_) {
        // The service is the processor's certification host with a test card: never for real sales.
        Log::shared().log(QStringLiteral("*** XML card sale refused in release mode"), Log::Severity::error);
        co_return SaleResult::failure(
            unknownError(releaseMode, QStringLiteral("The XML card sale is available in test modes only.")));
    }

    QNetworkRequest request(serviceURL());
    request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("text/xml"));
    request.setTransferTimeout(requestTimeoutMs);
    // The parser's maximumBodySize is passed as the limit, and tooLarge is tested first below,
    // before any other outcome.
    auto sending = HttpExchange::send(NetworkAccess::forThisThread(), request, QByteArrayLiteral("POST"),
                                      requestBody(amount, merchantCredentials, ticketNumber, referenceNumber),
                                      ExpressTransactionParser::maximumBodySize);
    const HttpExchange::Answer answer = co_await std::move(sending);

    // Named without a transaction id; only the missing-code case below adds the one the answer
    // gave.
    const QString named = saleNamed(amount, ticketNumber, referenceNumber);
    if (answer.tooLarge) {
        Log::shared().log(QStringLiteral("*** XML card sale answer too large: %1").arg(named), Log::Severity::error);
        co_return SaleResult::failure(unknownError(oversizedAnswer, QStringLiteral("The answer is too large.")));
    }
    if (!answer.arrived()) {
        Log::shared().log(
            QStringLiteral("*** XML card sale failed: %1 (%2)").arg(Log::outside(answer.transportErrorText), named),
            Log::Severity::error);
        // The transport error keeps its QNetworkReply code and text, which sets it apart from the
        // codes raised under errorDomain.
        co_return SaleResult::failure(
            APIError::unknown(UnderlyingError{QStringLiteral("QNetworkReply"), static_cast<int>(answer.transportError),
                                              answer.transportErrorText, std::nullopt}));
    }
    const QByteArray& data = answer.body;
    const int statusCode = answer.status;
    // Any status outside 200–299 fails, e.g. 500 or a 3xx that reaches here, while a 204 passes on
    // to the parser.
    if (statusCode < 200 || statusCode > 299) {
        Log::shared().log(QStringLiteral("*** XML card sale answered with HTTP status %1: %2")
                              .arg(QString::number(statusCode), named),
                          Log::Severity::error);
        co_return SaleResult::failure(
            unknownError(httpStatus, QStringLiteral("The card-sale service answered with status %1.").arg(statusCode)));
    }

    auto parsed = ExpressTransactionParser::parse(data);
    if (!parsed.isSuccess()) {
        Log::shared().log(QStringLiteral("*** XML card sale answer unreadable: %1 (%2)")
                              .arg(Log::outside(parsed.error().description()), named),
                          Log::Severity::error);
        co_return SaleResult::failure(unknownError(malformedAnswer, parsed.error().description()));
    }
    ExpressTransaction transaction = std::move(parsed).value();

    // Only response code 0 is an approval; anything else the service said is a decline.
    if (transaction.expressResponseCode.isEmpty()) {
        Log::shared().log(QStringLiteral("*** XML card sale answer without a response code: %1")
                              .arg(saleNamed(amount, ticketNumber, referenceNumber, transaction.transactionID)),
                          Log::Severity::error);
        // A parsed answer with no response code cannot be judged, so it is reported as a missing
        // value rather than a decline.
        co_return SaleResult::failure(APIError::processor(ProcessorError::missingValue()));
    }
    const ExpressResponseCode code = expressResponseCodeFromText(transaction.expressResponseCode);
    if (code != ExpressResponseCode::approved) {
        // An empty message becomes nullopt so the decline carries no blank text; the log line
        // gives only the code, at info level.
        const std::optional<QString> message = transaction.expressResponseMessage.isEmpty()
                                                   ? std::nullopt
                                                   : std::optional<QString>(transaction.expressResponseMessage);
        Log::shared().log(QStringLiteral("*** XML card sale declined: code ") +
                              Log::outside(transaction.expressResponseCode),
                          Log::Severity::info);
        co_return SaleResult::failure(
            APIError::processor(ProcessorError::transactionDeclined(ProcessorResponseCode::express(code, message))));
    }
    // An approval without a transaction id is still returned as a failure, so callers never get a
    // success with an empty id.
    if (transaction.transactionID.isEmpty()) {
        Log::shared().log(QStringLiteral("*** XML card sale approved without a transaction id: %1").arg(named),
                          Log::Severity::error);
        co_return SaleResult::failure(APIError::processor(ProcessorError::missingValue()));
    }
    Log::shared().log(QStringLiteral("*** XML card sale approved: transaction ") +
                          Log::outside(transaction.transactionID),
                      Log::Severity::info);
    co_return SaleResult::success(std::move(transaction));
}

} // namespace QM::Processors
