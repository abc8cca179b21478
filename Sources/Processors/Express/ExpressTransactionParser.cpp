/*
 * Reads the service's XML sale answer with a streaming reader and fills an ExpressTransaction from
 * the leaf elements it knows. Text is gathered between tags, trimmed at each end tag and stored in
 * the field the element name maps to. Elements inside "Card" fill a separate card, which is copied
 * into the transaction when "Card" closes. A body over the size limit, overlong text, a document
 * type, an entity reference or any reader error ends parsing with an error that carries the
 * reader's line and column.
 */
#include "Processors/Express/ExpressTransactionParser.h"

#include <QXmlStreamReader>

#include "Processors/Namespace.h"

namespace QM::Processors {

QString ExpressParseError::description() const {
    return QStringLiteral("%1 (line %2, column %3)").arg(message, QString::number(line), QString::number(column));
}

namespace {

// Maps a top-level element name to the field it fills, or null for names that are not kept. The
// match is exact and case-sensitive, so "transactionid" is ignored.
QString* transactionField(ExpressTransaction& transaction, QStringView name) {
    if (name == u"ExpressResponseCode") return &transaction.expressResponseCode;
    if (name == u"ExpressResponseMessage") return &transaction.expressResponseMessage;
    if (name == u"ExpressTransactionDate") return &transaction.expressTransactionDate;
    if (name == u"ExpressTransactionTime") return &transaction.expressTransactionTime;
    if (name == u"TransactionID") return &transaction.transactionID;
    if (name == u"ApprovalNumber") return &transaction.approvalNumber;
    if (name == u"ReferenceNumber") return &transaction.referenceNumber;
    if (name == u"ProcessorName") return &transaction.processorName;
    if (name == u"ApprovedAmount") return &transaction.approvedAmount;
    if (name == u"NetworkTransactionID") return &transaction.networkTransactionID;
    if (name == u"RetrievalReferenceNumber") return &transaction.retrievalReferenceNumber;
    if (name == u"SystemTraceAuditNumber") return &transaction.systemTraceAuditNumber;
    return nullptr;
}

// Consulted only while inside "Card"; any other name there is dropped.
QString* cardField(ExpressCard& card, QStringView name) {
    if (name == u"ExpirationMonth") return &card.expirationMonth;
    if (name == u"ExpirationYear") return &card.expirationYear;
    if (name == u"CardLogo") return &card.cardLogo;
    if (name == u"CardNumberMasked") return &card.cardNumberMasked;
    if (name == u"BIN") return &card.bin;
    return nullptr;
}

} // namespace

Result<ExpressTransaction, ExpressParseError> ExpressTransactionParser::parse(const QByteArray& data) {
    using R = Result<ExpressTransaction, ExpressParseError>;
    // Checked before any parsing starts; a body of exactly maximumBodySize bytes is still
    // accepted.
    if (data.size() > maximumBodySize) return R::failure({QStringLiteral("The answer is too large"), 0, 0});

    QXmlStreamReader xml(data);
    // With namespace processing off, qualifiedName keeps any prefix, so "ns:TransactionID" matches
    // no field.
    xml.setNamespaceProcessing(false);
    const auto failure = [&xml](const QString& message) {
        return R::failure({message, xml.lineNumber(), xml.columnNumber()});
    };

    ExpressTransaction transaction;
    ExpressCard card;
    bool insideCard = false;
    // The text since the last tag: the value of a leaf element.
    QString currentValue;

    while (!xml.atEnd()) {
        switch (xml.readNext()) {
        case QXmlStreamReader::StartElement:
            // A second "Card" start resets the card, so the last card in the answer wins.
            if (xml.qualifiedName() == u"Card") {
                insideCard = true;
                card = ExpressCard{};
            }
            // Cleared on every start tag, so a parent's text is only what follows its last child,
            // usually whitespace that trims to empty.
            currentValue.clear();
            break;
        case QXmlStreamReader::Characters:
            // The limit applies to the whole value across several Characters events: 4000
            // characters followed by 200 more fails at 4200 > 4096.
            if (currentValue.size() + xml.text().size() > maximumValueLength)
                return failure(QStringLiteral("An element's text is too long"));
            currentValue += xml.text();
            break;
        case QXmlStreamReader::EndElement: {
            const QStringView name = xml.qualifiedName();
            const QString value = currentValue.trimmed();
            // Inside "Card" only card names are looked up, so a TransactionID nested in Card never
            // fills the transaction. A repeated element overwrites the earlier value.
            if (insideCard) {
                if (QString* field = cardField(card, name)) *field = value;
            } else if (QString* field = transactionField(transaction, name)) {
                *field = value;
            }
            // "Card" is not a card field, so its own end tag only closes the card and copies it
            // in.
            if (name == u"Card" && insideCard) {
                insideCard = false;
                transaction.card = card;
            }
            currentValue.clear();
            break;
        }
        case QXmlStreamReader::DTD:
            // No document types: they bring entity declarations and expansion.
            return failure(QStringLiteral("A document type declaration is not accepted"));
        case QXmlStreamReader::EntityReference: return failure(QStringLiteral("An entity reference is not accepted"));
        case QXmlStreamReader::Invalid: return failure(xml.errorString());
        default: break;
        }
    }
    // Catches any reader error that is still set after the loop, so it cannot be returned as a
    // success.
    if (xml.hasError()) return failure(xml.errorString());
    // Nothing checks that any element was present; a well-formed answer with none of them succeeds
    // with every field empty.
    return R::success(std::move(transaction));
}

} // namespace QM::Processors
