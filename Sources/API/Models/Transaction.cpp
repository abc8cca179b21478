/*
 * Reads, writes and describes a backend transaction record, including the mapping between wire
 * status texts and the model's Status. Decoding collects errors in a Json::Reader and maps the
 * status only after every field has read, so an unknown status is logged only for records that are
 * otherwise accepted. toJson writes the status through a separate wire table. random builds a sale
 * with a random amount, age and status for canned answers.
 */
#include "API/Models/Transaction.h"

#include <random>

#include <QLocale>
#include <QRandomGenerator>
#include <QStringList>

#include "API/Models/ModelReading.h"
#include "API/Namespace.h"
#include "API/Pipeline/JsonDates.h"
#include "Core/Log.h"

namespace QM::API {

namespace {

using Status = Transaction::Status;
using Type = Transaction::TransactionType;

// Shared by rawValue(TransactionType), transactionType and the decoder, so each type's wire text
// is defined in one place.
constexpr std::pair<const char*, Type> types[] = {
    {"Refund", Type::refund},
    {"Sale", Type::sale},
    {"Cancel", Type::cancel},
    {"FallbackSale", Type::fallbackSale},
};

// Wire text to case, first match wins.
constexpr std::pair<const char*, Status> wireStatuses[] = {
    {"Canceled", Status::canceled}, {"Cancelable", Status::cancelable}, {"Declined", Status::declined},
    {"Voided", Status::canceled},   {"Refunded", Status::refunded},     {"Refundable", Status::refundable},
    {"Settled", Status::final},
};

// Matches the text exactly and case-sensitively against the table; for example, "Voided" gives
// canceled. Any other text is logged as a warning, with the text passed through Log::outside, and
// becomes final or unknown as the caller asked.
Status mapStatus(std::string_view text, Transaction::UnknownStatus unknownStatus) {
    for (const auto& [raw, status] : wireStatuses)
        if (text == raw) return status;
    const bool asFinal = unknownStatus == Transaction::UnknownStatus::asFinal;
    Log::shared().log(QStringLiteral("*** Received unhandled RawTransaction.Status: %1, marking as %2.")
                          .arg(Log::outside(QString::fromUtf8(text.data(), qsizetype(text.size()))),
                               asFinal ? QStringLiteral(".final") : QStringLiteral(".unknown")),
                      Log::Severity::warning);
    return asFinal ? Status::final : Status::unknown;
}

// The inverse used by toJson. Where two wire texts share a case, canceled is written as "Voided".
// unknown is written as "Unknown", which mapStatus does not list, so on reading it becomes final
// or unknown again according to the caller's choice.
QString wireText(Status status) {
    switch (status) {
    case Status::cancelable: return QStringLiteral("Cancelable");
    case Status::refundable: return QStringLiteral("Refundable");
    case Status::final: return QStringLiteral("Settled");
    case Status::canceled: return QStringLiteral("Voided");
    case Status::refunded: return QStringLiteral("Refunded");
    case Status::declined: return QStringLiteral("Declined");
    case Status::unknown: return QStringLiteral("Unknown");
    }
    // Reached only for a value outside the enum.
    return {};
}

// Renders a list as "[a, b]" from each item's description.
template <class T>
QString listText(const QList<T>& items) {
    QStringList texts;
    for (const auto& item : items) texts << item.description();
    return QLatin1Char('[') + texts.join(QStringLiteral(", ")) + QLatin1Char(']');
}

} // namespace

// Every case in declaration order; random draws from this list.
QList<Transaction::Status> Transaction::allStatuses() {
    return {Status::cancelable, Status::refundable, Status::final,  Status::canceled,
            Status::refunded,   Status::declined,   Status::unknown};
}

Transaction::Payment Transaction::payment(Status status) {
    switch (status) {
    case Status::cancelable:
    case Status::refundable:
    case Status::final: return Payment::paid;
    // A declined, voided or refunded payment took no money.
    case Status::canceled:
    case Status::refunded:
    case Status::declined: return Payment::unpaid;
    // An unknown status never counts as paid or unpaid.
    case Status::unknown: return Payment::unknown;
    }
    return Payment::unknown;
}

// Display names that differ from wireText for final ("Final" vs "Settled") and canceled
// ("Canceled" vs "Voided"), so they must not be used to write the status to JSON.
QString Transaction::rawValue(Status status) {
    switch (status) {
    case Status::cancelable: return QStringLiteral("Cancelable");
    case Status::refundable: return QStringLiteral("Refundable");
    case Status::final: return QStringLiteral("Final");
    case Status::canceled: return QStringLiteral("Canceled");
    case Status::refunded: return QStringLiteral("Refunded");
    case Status::declined: return QStringLiteral("Declined");
    case Status::unknown: return QStringLiteral("Unknown");
    }
    return {};
}

QString Transaction::rawValue(TransactionType type) {
    for (const auto& [raw, t] : types)
        if (t == type) return QString::fromLatin1(raw);
    return {};
}

// Exact, case-sensitive match on the wire text; anything else gives nullopt.
std::optional<Transaction::TransactionType> Transaction::transactionType(const QString& rawValue) {
    for (const auto& [raw, t] : types)
        if (rawValue == QLatin1String(raw)) return t;
    return std::nullopt;
}

Result<Transaction::Card, DecodingError> Transaction::Card::fromJson(Json::Value json, const Json::Path& path) {
    Json::Reader reader(json, path);
    Card card;
    // Each card field is optional, and a missing one keeps its placeholder default, such as "No
    // Name".
    card.payerName = reader.optionalString("payerName").value_or(card.payerName);
    card.logo = reader.optionalString("logo").value_or(card.logo);
    card.type = reader.optionalString("type").value_or(card.type);
    card.lastFour = reader.optionalString("lastFour").value_or(card.lastFour);
    return reader.finish(card);
}

QJsonObject Transaction::Card::toJson() const {
    return {{QStringLiteral("payerName"), payerName},
            {QStringLiteral("logo"), logo},
            {QStringLiteral("type"), type},
            {QStringLiteral("lastFour"), lastFour}};
}

Result<Transaction, DecodingError> Transaction::fromJson(Json::Value json, const Json::Path& path,
                                                         UnknownStatus unknownStatus) {
    Json::Reader reader(json, path);
    Transaction t;
    // A missing or bad date leaves a null QDateTime, while the reader keeps the error.
    t.createdOn = ModelReading::date(reader, "created").value_or(QDateTime());
    t.formattedAmount = reader.string("formattedAmount");
    t.tipAmount = reader.optionalDecimal("tipAmount");
    t.salesTaxAmount = reader.optionalDecimal("salesTaxAmount");
    t.amount = reader.decimal("amount");
    t.type = ModelReading::rawValue(reader, "type", types).value_or(Type::sale);
    // The status text is only held here and is mapped after the rest of the record has read.
    const std::string_view statusText = reader.text("status");
    t.card = reader.model<Card>("card");
    t.receiptRecipients = reader.list<ReceiptRecipientV1>("receiptRecipients");
    t.receiptsSent = reader.list<ReceiptRecipientV2>("receiptsSent");
    t.uuid = ModelReading::uuid(reader, "uuid").value_or(QUuid());
    t.associatedTransactionRequestDate = ModelReading::date(reader, "associatedTransactionRequestDate", false);
    t.canRequestReceipt = reader.boolean("canRequestReceipt");
    // Mapped only once the whole record reads, so a rejected record logs nothing.
    if (reader.ok()) t.status = mapStatus(statusText, unknownStatus);
    return reader.finish(t);
}

QJsonObject Transaction::toJson() const {
    // Receipt lists are encoded element by element through each record's toJson.
    QJsonArray recipients;
    for (const auto& r : receiptRecipients) recipients.append(r.toJson());
    QJsonArray sent;
    for (const auto& r : receiptsSent) sent.append(r.toJson());
    // The status goes out through wireText rather than rawValue, so the output uses the texts
    // fromJson expects.
    QJsonObject o{{QStringLiteral("created"), JsonDates::encode(createdOn)},
                  {QStringLiteral("formattedAmount"), formattedAmount},
                  {QStringLiteral("amount"), amount.toJson()},
                  {QStringLiteral("type"), rawValue(type)},
                  {QStringLiteral("status"), wireText(status)},
                  {QStringLiteral("card"), card.toJson()},
                  {QStringLiteral("receiptRecipients"), recipients},
                  {QStringLiteral("receiptsSent"), sent},
                  {QStringLiteral("uuid"), ModelReading::canonicalUuid(uuid)},
                  {QStringLiteral("canRequestReceipt"), canRequestReceipt}};
    // The optional amounts and the associated request date are written only when set.
    if (tipAmount) o.insert(QStringLiteral("tipAmount"), tipAmount->toJson());
    if (salesTaxAmount) o.insert(QStringLiteral("salesTaxAmount"), salesTaxAmount->toJson());
    if (associatedTransactionRequestDate)
        o.insert(QStringLiteral("associatedTransactionRequestDate"),
                 JsonDates::encode(*associatedTransactionRequestDate));
    return o;
}

QString Transaction::description() const {
    // Debug text in which the card appears quoted in its short form, for example "Visa *1234".
    return QStringLiteral(
               "Transaction(uuid: %1, createdOn: %2, formattedAmount: %3, tipAmount: %4, "
               "salesTaxAmount: %5, amount: %6, type: %7, status: %8, receiptRecipients: %9, "
               "receiptsSent: %10, card: %11, associatedTransactionRequestDate: %12, canRequestReceipt: %13)")
        .arg(ModelReading::canonicalUuid(uuid), JsonDates::encode(createdOn), ModelReading::quoted(formattedAmount),
             Decimal::describe(tipAmount), Decimal::describe(salesTaxAmount), amount.toString(), rawValue(type),
             rawValue(status), listText(receiptRecipients), listText(receiptsSent),
             ModelReading::quoted(card.description()),
             associatedTransactionRequestDate ? JsonDates::encode(*associatedTransactionRequestDate)
                                              : QStringLiteral("nil"),
             canRequestReceipt ? QStringLiteral("true") : QStringLiteral("false"));
}

Transaction Transaction::random(const QUuid& uuid) {
    auto* generator = QRandomGenerator::global();
    // Uniform over [1, 200], both ends included.
    constexpr quint64 steps = quint64(1) << 53;
    // k runs from 0 to 2^53 inclusive and is scaled onto the range; for example, k = 2^52 gives 1
    // + 199 * 0.5 = 100.5. The k == steps branch sets exactly 200, so the top end does not depend
    // on floating-point rounding.
    const quint64 k = generator->bounded(steps + 1);
    const double x = k == steps ? 200.0 : 1.0 + 199.0 * double(k) / double(steps);
    Transaction t;
    t.uuid = uuid;
    // The shortest decimal text of the double is parsed as a Decimal, so 100.5 becomes 100.5
    // exactly, and the amount falls back to 1 if parsing fails.
    t.amount = Decimal::fromString(QString::number(x, 'g', QLocale::FloatingPointShortest)).value_or(Decimal(1));
    t.formattedAmount = t.amount.currencyString();
    // Dates the transaction a random 0 to 331200 seconds (up to 92 hours) before the current UTC
    // time.
    t.createdOn = QDateTime::currentDateTimeUtc().addSecs(-qint64(generator->bounded(quint64(331200) + 1)));
    const auto statuses = allStatuses();
    // A uniform pick over allStatuses, so each of the seven statuses, unknown included, comes up
    // about one time in seven.
    t.status = statuses.at(generator->bounded(qsizetype(statuses.size())));
    t.type = Type::sale;
    t.card =
        Card{QStringLiteral("Jane Payer"), QStringLiteral("Visa"), QStringLiteral("Credit"), QStringLiteral("1234")};
    t.canRequestReceipt = true;
    return t;
}

} // namespace QM::API
