/*
 * Encodes and decodes the bodies for creating, syncing and receipting transactions. The create
 * requests share insertAmounts, so amount is always written and tip and sales tax only when set.
 * The decoders collect errors in a Json::Reader and report them through finish. The create
 * response keeps its integer reference and ticket numbers as text, and integerValue turns them
 * back into JSON integers when they fit. The descriptions show the card holder, expiry, postal
 * code and chip data only as redacted, and the CVV only through its own description.
 */
#include "API/Models/TransactionRequests.h"

#include <QRegularExpression>

#include "API/Models/ModelReading.h"
#include "API/Namespace.h"
#include "Core/Log.h"

namespace QM::API {

namespace {

void insertAmounts(QJsonObject& o, const Decimal& amount, const std::optional<Decimal>& tip,
                   const std::optional<Decimal>& tax) {
    o.insert(QStringLiteral("amount"), amount.toJson());
    if (tip) o.insert(QStringLiteral("tipAmount"), tip->toJson());
    if (tax) o.insert(QStringLiteral("salesTaxAmount"), tax->toJson());
}

// A decimal integer text as a JSON integer; texts outside the signed 64-bit
// range or not integers stay text rather than turning into a wrong number.
QJsonValue integerValue(const QString& text) {
    // Only plain, optionally signed digit strings reach toLongLong. For example, "42" becomes 42,
    // while "12a" or "99999999999999999999" (past the qint64 range) leave ok false and are written
    // as text.
    static const QRegularExpression pattern(QStringLiteral("^[+-]?[0-9]+$"));
    bool ok = false;
    const qint64 value = pattern.match(text).hasMatch() ? text.toLongLong(&ok) : 0;
    return ok ? QJsonValue(value) : QJsonValue(text);
}

} // namespace

Result<CreateTransactionRequest, DecodingError> CreateTransactionRequest::fromJson(Json::Value json,
                                                                                   const Json::Path& path) {
    Json::Reader reader(json, path);
    CreateTransactionRequest r;
    r.amount = reader.decimal("amount");
    r.tipAmount = reader.optionalDecimal("tipAmount");
    r.salesTaxAmount = reader.optionalDecimal("salesTaxAmount");
    const QString type = reader.string("type");
    // type is checked only if every read so far succeeded, so an earlier error is not followed by
    // a second one about type.
    if (reader.ok()) {
        // A text outside the table records a failure on type, naming the bad value through
        // Log::outside.
        if (const auto t = Transaction::transactionType(type)) r.type = *t;
        else reader.fail("type", QStringLiteral("cannot initialize from invalid value %1").arg(Log::outside(type)));
    }
    return reader.finish(r);
}

QJsonObject CreateTransactionRequest::toJson() const {
    QJsonObject o;
    insertAmounts(o, amount, tipAmount, salesTaxAmount);
    o.insert(QStringLiteral("type"), Transaction::rawValue(type));
    return o;
}

QString CreateTransactionRequest::description() const {
    return QStringLiteral("CreateTransactionRequest(amount: %1, tipAmount: %2, salesTaxAmount: %3, type: %4)")
        .arg(amount.toString(), Decimal::describe(tipAmount), Decimal::describe(salesTaxAmount),
             Transaction::rawValue(type));
}

Result<CreateTransactionResponse, DecodingError> CreateTransactionResponse::fromJson(Json::Value json,
                                                                                     const Json::Path& path) {
    Json::Reader reader(json, path);
    CreateTransactionResponse r;
    r.uuid = ModelReading::uuid(reader, "uuid").value_or(QUuid());
    // Both numbers are read as integers and kept as decimal text, for example 123 becomes "123".
    // They are stored only when the whole record has read.
    const qint64 referenceNumber = reader.integer("referenceNumber");
    const qint64 ticketNumber = reader.integer("ticketNumber");
    if (reader.ok()) {
        r.referenceNumber = QString::number(referenceNumber);
        r.ticketNumber = QString::number(ticketNumber);
    }
    return reader.finish(r);
}

QJsonObject CreateTransactionResponse::toJson() const {
    // integerValue writes the numbers back as integers when they parse, so a decoded response
    // keeps their JSON form.
    return {{QStringLiteral("uuid"), ModelReading::canonicalUuid(uuid)},
            {QStringLiteral("referenceNumber"), integerValue(referenceNumber)},
            {QStringLiteral("ticketNumber"), integerValue(ticketNumber)}};
}

QString CreateTransactionResponse::description() const {
    return QStringLiteral("CreateTransactionResponse(uuid: %1, referenceNumber: %2, ticketNumber: %3)")
        .arg(ModelReading::canonicalUuid(uuid), ModelReading::quoted(referenceNumber),
             ModelReading::quoted(ticketNumber));
}

Result<CreateDirectPaymentTransactionRequest, DecodingError>
CreateDirectPaymentTransactionRequest::fromJson(Json::Value json, const Json::Path& path) {
    Json::Reader reader(json, path);
    CreateDirectPaymentTransactionRequest r;
    r.amount = reader.decimal("amount");
    r.tipAmount = reader.optionalDecimal("tipAmount");
    r.salesTaxAmount = reader.optionalDecimal("salesTaxAmount");
    r.cardRef = reader.string("cardRef");
    r.nameOnCard = reader.string("nameOnCard");
    r.expMonth = reader.string("expMonth");
    r.expYear = reader.string("expYear");
    // The CVV is wrapped in Secret as soon as it is read; toJson calls reveal only to build the
    // request body.
    r.cvv = Secret(reader.string("cvv"));
    r.postalCode = reader.string("postalCode");
    r.kountSessionId = reader.string("kountSessionId");
    return reader.finish(r);
}

QJsonObject CreateDirectPaymentTransactionRequest::toJson() const {
    QJsonObject o;
    insertAmounts(o, amount, tipAmount, salesTaxAmount);
    o.insert(QStringLiteral("cardRef"), cardRef);
    o.insert(QStringLiteral("nameOnCard"), nameOnCard);
    o.insert(QStringLiteral("expMonth"), expMonth);
    o.insert(QStringLiteral("expYear"), expYear);
    o.insert(QStringLiteral("cvv"), cvv.reveal());
    o.insert(QStringLiteral("postalCode"), postalCode);
    o.insert(QStringLiteral("kountSessionId"), kountSessionId);
    return o;
}

QString CreateDirectPaymentTransactionRequest::description() const {
    // The card's holder, expiry and postal code are card data: never in a description.
    return QStringLiteral("CreateDirectPaymentTransactionRequest(amount: %1, tipAmount: %2, salesTaxAmount: %3, "
                          "cardRef: %4, nameOnCard: <redacted>, expMonth: <redacted>, expYear: <redacted>, cvv: %5, "
                          "postalCode: <redacted>, kountSessionId: %6)")
        .arg(amount.toString(), Decimal::describe(tipAmount), Decimal::describe(salesTaxAmount), Log::outside(cardRef),
             cvv.description(), Log::outside(kountSessionId));
}

QJsonObject SyncTransactionRequest::toJson() const {
    // The JSON key is spelled transactionId, while the field is transactionID.
    QJsonObject o{{QStringLiteral("uuid"), ModelReading::canonicalUuid(uuid)},
                  {QStringLiteral("transactionId"), transactionID}};
    // emvData is sent only when present.
    if (emvData) o.insert(QStringLiteral("emvData"), *emvData);
    return o;
}

QString SyncTransactionRequest::description() const {
    return QStringLiteral("SyncTransactionRequest(uuid: %1, transactionID: %2, emvData: %3)")
        // Chip data is card data: its text form shows only whether it is there.
        .arg(ModelReading::canonicalUuid(uuid), ModelReading::quoted(transactionID),
             emvData ? QStringLiteral("<redacted>") : QStringLiteral("nil"));
}

QJsonObject ReceiptRequest::toJson() const {
    // The keys here are capitalised, unlike in the other bodies. Exactly one contact key is
    // written: EmailAddress for an email contact, otherwise PhoneNumber in E.164 form.
    QJsonObject o{{QStringLiteral("UUID"), ModelReading::canonicalUuid(uuid)}};
    if (const auto* email = std::get_if<ReceiptContactInfo::Email>(&contactInfo.value))
        o.insert(QStringLiteral("EmailAddress"), email->address);
    else
        o.insert(QStringLiteral("PhoneNumber"),
                 std::get<ReceiptContactInfo::Sms>(contactInfo.value).phoneNumber.e164());
    return o;
}

QString ReceiptRequest::description() const {
    return QStringLiteral("ReceiptRequest(uuid: %1, contactInfo: %2)")
        .arg(ModelReading::canonicalUuid(uuid), contactInfo.description());
}

} // namespace QM::API
