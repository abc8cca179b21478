/*
 * Runs one card read on a prepared session and builds its result. readPaymentCard checks that the
 * session is current, idle and given a valid request, then copies what it needs from the reader
 * and emits readyForTap. It lets go of the reader while it waits, and the test card's behaviour
 * then picks the outcome. makeResult packs tag-length-value objects into Base64 card data.
 */
#include "Platform/ContactlessReader/ContactlessReaderSession.h"

#include <QDate>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QUuid>

#include <qcoro/qcorotimer.h>

#include "Platform/ContactlessReader/ContactlessReader.h"
#include "Platform/Namespace.h"

namespace QM::Platform {

namespace {

// Packs decimal digits two to a byte, left-padded with zeros to `bytes`.
QByteArray bcd(QString digits, int bytes) {
    // Pads on the left, then keeps only the last 2×bytes digits, so longer input loses its leading
    // digits. For example, "1230" with 6 bytes becomes "000000001230", the bytes 00 00 00 00 12
    // 30.
    digits = digits.rightJustified(bytes * 2, QLatin1Char('0')).right(bytes * 2);
    return QByteArray::fromHex(digits.toLatin1());
}

// Card number digits padded with F to whole bytes, as cards store it.
QByteArray compressedNumeric(const QString& digits) {
    QString padded = digits;
    // An odd count gets a trailing F nibble, so "123" becomes "123F", the bytes 12 3F; an even
    // count is packed unchanged.
    if (padded.size() % 2) padded.append(QLatin1Char('F'));
    return QByteArray::fromHex(padded.toLatin1());
}

void appendObject(QByteArray& out, const char* tagHex, const QByteArray& value) {
    // Each object is the tag bytes, one length byte holding the value's size, then the value.
    out.append(QByteArray::fromHex(tagHex));
    out.append(static_cast<char>(value.size()));
    out.append(value);
}

QByteArray randomBytes(int count) {
    QByteArray bytes(count, '\0');
    for (auto& b : bytes) b = static_cast<char>(QRandomGenerator::global()->bounded(256));
    return bytes;
}

QString currencyNumeric(const QString& code) {
    static const QHash<QString, QString> codes{{QStringLiteral("USD"), QStringLiteral("840")},
                                               {QStringLiteral("CAD"), QStringLiteral("124")},
                                               {QStringLiteral("EUR"), QStringLiteral("978")},
                                               {QStringLiteral("GBP"), QStringLiteral("826")},
                                               {QStringLiteral("AUD"), QStringLiteral("036")}};
    // Codes outside the table, including any well-formed three-letter code not listed, come back
    // as "999".
    return codes.value(code, QStringLiteral("999"));
}

// Minor units of a plain decimal amount, or none when it is not a positive amount with at most two decimals.
std::optional<QString> minorUnits(const QString& amount) {
    // One to ten whole digits, optionally followed by a point and one or two decimals. Signs,
    // grouping and a bare point fail to match.
    static const QRegularExpression pattern(QStringLiteral(R"(^(\d{1,10})(?:\.(\d{1,2}))?$)"));
    const auto match = pattern.match(amount);
    if (!match.hasMatch()) return std::nullopt;
    // Decimals are padded to two digits and appended. "12.3" gives "12"+"30" = "1230", and "5"
    // gives "500". That is at most 12 digits, which fits the six-byte amount.
    const QString minor = match.captured(1) + match.captured(2).leftJustified(2, QLatin1Char('0'));
    bool ok = false;
    // The pattern accepts "0.00"; this check is what turns it away.
    if (minor.toLongLong(&ok) <= 0 || !ok) return std::nullopt;
    return minor;
}

ContactlessReadResult makeResult(const ContactlessTestCard& card, const ContactlessTransactionRequest& request,
                                 const QString& minor, bool withPaymentData) {
    // One cryptogram goes into both the general and the payment data, so the two carry the same
    // value.
    const QByteArray cryptogram = randomBytes(8);
    // The YYMM expiry gets day 31 appended, giving three packed bytes.
    const QByteArray expiry = bcd(card.expiry + QStringLiteral("31"), 3);
    QByteArray general;
    appendObject(general, "9f02", bcd(minor, 6));
    appendObject(general, "5f2a", bcd(currencyNumeric(request.currencyCode), 2));
    appendObject(general, "9a", bcd(QDate::currentDate().toString(QStringLiteral("yyMMdd")), 3));
    appendObject(general, "9c",
                 QByteArray(1, request.type == ContactlessTransactionRequest::Type::refund ? '\x20' : '\x00'));
    appendObject(general, "9f1a", bcd(QStringLiteral("840"), 2));
    appendObject(general, "82", QByteArray::fromHex("1980"));
    appendObject(general, "95", QByteArray(5, '\0'));
    appendObject(general, "9f26", cryptogram);
    appendObject(general, "9f36", randomBytes(2));
    appendObject(general, "9f37", randomBytes(4));
    // No card number here, as the phone's reader gives none: the general data travels on as the
    // sale's chip data, and the number stays sealed inside the payment data.
    appendObject(general, "5f24", expiry);
    appendObject(general, "9f15", bcd(QStringLiteral("7299"), 2));
    appendObject(general, "9f7c", randomBytes(4));
    appendObject(general, "df8115", QByteArray(6, '\0'));

    ContactlessReadResult result;
    result.id = QUuid::createUuid().toString(QUuid::WithoutBraces);
    result.generalCardData = QString::fromLatin1(general.toBase64());
    // When this is false, as for an unreadable card, paymentCardData stays empty and only the
    // general data comes back.
    if (withPaymentData) {
        // Sealed for the processor: only it reads the card number inside.
        QByteArray payment;
        appendObject(payment, "5a", compressedNumeric(card.pan));
        appendObject(payment, "5f24", expiry);
        appendObject(payment, "9f02", bcd(minor, 6));
        appendObject(payment, "9f26", cryptogram);
        result.paymentCardData = QString::fromLatin1(payment.toBase64());
    }
    return result;
}

} // namespace

ContactlessReaderSession::ContactlessReaderSession(std::weak_ptr<ContactlessReader> reader, int generation)
    : reader_(std::move(reader)), generation_(generation) {}

QCoro::Task<std::variant<ContactlessReadResult, ContactlessReadError>>
ContactlessReaderSession::readPaymentCard(ContactlessTransactionRequest request) {
    using Outcome = std::variant<ContactlessReadResult, ContactlessReadError>;
    // Holding itself keeps the session alive across the waits below, even if the caller drops its
    // pointer.
    auto self = shared_from_this();
    auto reader = reader_.lock();
    // The generation rises on each successful prepare and each reportNotReady. So only the most
    // recently prepared session passes, and none passes after notReady until the next prepare.
    if (!reader || reader->sessionGeneration() != generation_)
        co_return Outcome(ContactlessReadError::readerSessionExpired);
    // Because of this order, an expired session reports expiry even while busy, and a busy session
    // is rejected before its request is validated.
    if (busy_) co_return Outcome(ContactlessReadError::readerSessionBusy);
    const auto minor = minorUnits(request.amount);
    if (!minor) co_return Outcome(ContactlessReadError::invalidAmount);
    static const QRegularExpression currency(QStringLiteral("^[A-Z]{3}$"));
    // Only three uppercase ASCII letters pass, so "usd" fails here.
    if (!currency.match(request.currencyCode).hasMatch()) co_return Outcome(ContactlessReadError::invalidCurrencyCode);

    busy_ = true;
    // Card, delay and timeout are copied now, so changing them on the reader during the wait does
    // not affect this read.
    const ContactlessTestCard card = reader->testCard();
    const auto delay = reader->stepDelay();
    const auto timeout = reader->readTimeout();
    reader->emitEvent(QStringLiteral("readyForTap"));
    reader.reset(); // the read must not keep the reader alive
    co_await QCoro::sleepFor(delay);

    Outcome outcome(ContactlessReadError::cardReadFailed);
    switch (card.behaviour) {
    case ContactlessTestCard::Behaviour::tap: outcome = makeResult(card, request, *minor, true); break;
    case ContactlessTestCard::Behaviour::unreadable: outcome = makeResult(card, request, *minor, false); break;
    case ContactlessTestCard::Behaviour::cancel: outcome = ContactlessReadError::readCancelled; break;
    case ContactlessTestCard::Behaviour::noTap:
        // A card that never arrives holds the read for the timeout on top of the step delay; the
        // timeout is 60 seconds by default.
        co_await QCoro::sleepFor(timeout);
        outcome = ContactlessReadError::readTimedOut;
        break;
    }
    // Cleared before the events go out, so a listener reacting to them can start the next read on
    // this session.
    busy_ = false;
    // The reader may be gone after the wait; the outcome is still returned, just without events.
    // Every failure, a timeout included, is announced as readCancelled.
    if (auto live = reader_.lock()) {
        if (std::holds_alternative<ContactlessReadResult>(outcome)) {
            live->emitEvent(QStringLiteral("cardDetected"));
            live->emitEvent(QStringLiteral("readCompleted"));
        } else {
            live->emitEvent(QStringLiteral("readCancelled"));
        }
    }
    co_return outcome;
}

} // namespace QM::Platform
