/*
 * Wraps a FiservTTPReader and a services object for one configuration. requestToken fetches an
 * access token and keeps it as a Secret. linkAccount and prepareSession need that token and fail
 * with "Missing Token" without it. charge reads a card through the platform reader and then has
 * the services charge the read. Each coroutine holds shared_from_this, so the object must be owned
 * by a shared_ptr and stays alive through its own calls. sessionReadySubject_ sends true after a
 * session is prepared and false on the reader's "notReady" event.
 */
#include "Processors/Fiserv/FiservTTPCardReader.h"

#include <QCoreApplication>
#include <QRegularExpression>

#include "Platform/ContactlessReader/ContactlessReader.h"
#include "Processors/Fiserv/FiservTTPReader.h"
#include "Processors/Namespace.h"

namespace QM::Processors {

namespace {

// The general card data as read, in lowercase hexadecimal; none when it is not strict Base64.
std::optional<QString> hexadecimal(const std::optional<QString>& base64) {
    // Strict Base64 means the length is a multiple of four and padding appears only at the end.
    // For example, "AAE=" decodes to bytes 00 01 and is returned as "0001".
    if (!base64) return std::nullopt;
    // Compiled once. It rejects whitespace, line breaks, the URL-safe alphabet and misplaced
    // padding.
    static const QRegularExpression alphabet(
        QStringLiteral("^(?:[A-Za-z0-9+/]{4})*(?:[A-Za-z0-9+/]{2}==|[A-Za-z0-9+/]{3}=)?$"));
    if (!alphabet.match(*base64).hasMatch()) return std::nullopt;
    // toLatin1 loses nothing here, because the pattern allows only ASCII.
    auto decoded = QByteArray::fromBase64Encoding(base64->toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    // The result converts to false when decoding failed.
    if (!decoded) return std::nullopt;
    return QString::fromLatin1(decoded.decoded.toHex());
}

} // namespace

// The configuration is copied into the services and the FiservTTPReader, and the contactless
// reader moves to the latter.
FiservTTPCardReader::FiservTTPCardReader(FiservTTPConfig configuration, std::shared_ptr<ContactlessReader> reader)
    : configuration_(configuration), services_(configuration),
      fiservTTPReader_(std::make_shared<FiservTTPReader>(configuration, std::move(reader))) {}

FiservTTPCardReader::~FiservTTPCardReader() = default;

QCoro::Task<Result<Nothing, FiservTTPError>> FiservTTPCardReader::requestToken() {
    using R = Result<Nothing, FiservTTPError>;
    // Keeps this object alive until the request ends, even if its owner replaces it.
    auto self = shared_from_this();
    // Arguments are named: temporaries inside a co_await expression are not safe with every compiler.
    std::optional<QByteArray> body = services_.tokenRequestBody();
    // The body is optional and is passed as the services build it.
    auto request = services_.requestToken(services_.tokenEndpoint, std::move(body));
    const auto response = co_await std::move(request);
    if (!response.isSuccess()) {
        const auto& error = response.error();
        co_return R::failure(FiservTTPCardReaderError{QStringLiteral("Token Request"), error.localizedDescription(),
                                                      error.failureReason});
    }
    // Each success replaces the token; a failed request leaves any earlier token in place.
    token_ = Secret(response.value().accessToken);
    co_return R::success({});
}

QCoro::Task<Result<Nothing, FiservTTPError>> FiservTTPCardReader::linkAccount() {
    using R = Result<Nothing, FiservTTPError>;
    auto self = shared_from_this();
    if (!token_) {
        co_return R::failure(FiservTTPCardReaderError{
            QStringLiteral("Missing Token"),
            QCoreApplication::translate("Quillmark", "Unable to link this account, a token is required."),
            std::nullopt});
    }
    // The token is revealed only for this call.
    const QString token = token_->reveal();
    auto link = fiservTTPReader_->linkAccount(token);
    co_return co_await std::move(link);
}

QCoro::Task<Result<Nothing, FiservTTPError>> FiservTTPCardReader::prepareSession() {
    using R = Result<Nothing, FiservTTPError>;
    auto self = shared_from_this();
    if (!token_) {
        co_return R::failure(FiservTTPCardReaderError{
            QStringLiteral("Missing Token"),
            QCoreApplication::translate("Quillmark", "Unable to initialize the session, a token is required."),
            std::nullopt});
    }
    // The handler is held by the lower reader and keeps only a weak reference. Only "notReady" is
    // acted on, and only while this object exists.
    std::weak_ptr<FiservTTPCardReader> weak = self;
    std::function<void(const QString&)> onEvent = [weak](const QString& name) {
        if (name != QLatin1String("notReady")) return;
        if (auto reader = weak.lock()) reader->sessionReadySubject_.send(false);
    };
    const QString token = token_->reveal();
    auto preparation = fiservTTPReader_->initializeSession(token, std::move(onEvent));
    const auto outcome = co_await std::move(preparation);
    // A failure is passed through unchanged, and no readiness is sent.
    if (!outcome.isSuccess()) co_return outcome;
    // Fiserv's subscription turns this into cardReaderActive_.
    sessionReadySubject_.send(true);
    co_return R::success({});
}

QCoro::Task<Result<FiservTTPChargeResponse, FiservTTPError>>
FiservTTPCardReader::charge(Decimal amount, QString merchantOrderId, QString merchantTransactionId) {
    using R = Result<FiservTTPChargeResponse, FiservTTPError>;
    auto self = shared_from_this();
    const auto& platformReader = fiservTTPReader_->paymentCardReader();
    // Without a platform reader the charge fails before any card is read.
    if (!platformReader) {
        co_return R::failure(FiservTTPCardReaderError{
            QStringLiteral("Read Payment Card"),
            QCoreApplication::translate("Quillmark", "Payment Card Reader not identified."), std::nullopt});
    }
    // The id is the platform reader's address in decimal, so it is the same only for as long as
    // that object lives.
    const QString cardReaderId = QString::number(reinterpret_cast<quintptr>(platformReader.get()));

    auto reading = fiservTTPReader_->readCard(amount, configuration_.currencyCode);
    auto read = co_await std::move(reading);
    // A failure of the read itself passes through; a failed outcome is collapsed into a generic
    // description.
    if (!read.isSuccess()) co_return R::failure(read.error());
    const auto& outcome = read.value();
    if (!outcome.isSuccess()) {
        co_return R::failure(FiservTTPCardReaderError{QStringLiteral("Read Payment Card"),
                                                      FiservTTPCardReaderError::genericDescription(), std::nullopt});
    }
    const ContactlessReadResult readResult = outcome.value();

    auto charging = services_.charge(readResult, amount, configuration_.currencyCode, merchantOrderId,
                                     merchantTransactionId, cardReaderId);
    auto response = co_await std::move(charging);
    // The outcome-unknown flag and the transaction id are carried, so Fiserv can log the charge
    // that may have gone through.
    if (!response.isSuccess()) {
        const auto& error = response.error();
        co_return R::failure(FiservTTPCardReaderError{QStringLiteral("Read Payment Card"), error.localizedDescription(),
                                                      error.failureReason, error.isOutcomeUnknown,
                                                      error.transactionId});
    }
    // The answer's source carries the card data as this phone read it, not as the processor echoes it.
    FiservTTPChargeResponse answer = std::move(response).value();
    // A missing source becomes an empty one, so the card data can still be set.
    FiservTTPChargeResponseSource source = answer.source.value_or(FiservTTPChargeResponseSource{});
    // This overwrites the echoed value even when the phone's data is not strict Base64, leaving
    // none.
    source.generalCardData = hexadecimal(readResult.generalCardData);
    answer.source = source;
    co_return R::success(std::move(answer));
}

} // namespace QM::Processors
