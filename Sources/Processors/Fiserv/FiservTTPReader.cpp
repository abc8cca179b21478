/*
 * Wraps the phone's contactless reader in three asynchronous steps meant to run in order: link the
 * account, prepare a session, then read a card. initializeSession stores the session that readCard
 * uses. It also replaces the one event connection, which the destructor cuts. Each coroutine holds
 * a shared_ptr to this object and copies the reader or session it needs before awaiting. Reader
 * failures are converted into FiservTTPError, while a missing session or incomplete card data
 * comes back as a failed ReadOutcome inside a success.
 */
#include "Processors/Fiserv/FiservTTPReader.h"

#include <QCoreApplication>

#include "Platform/ContactlessReader/ContactlessReader.h"
#include "Platform/ContactlessReader/ContactlessReaderSession.h"
#include "Processors/Namespace.h"

namespace QM::Processors {

namespace {

// The title stays untranslated, as an identifier of the step that failed, while the user-facing
// message goes through translation.
FiservTTPCardReaderError readerUnavailable(const char* title) {
    return {QString::fromLatin1(title), QCoreApplication::translate("Quillmark", "Payment Card Reader not available."),
            std::nullopt};
}

} // namespace

// A null reader is replaced by a new ContactlessReader with default options.
FiservTTPReader::FiservTTPReader(FiservTTPConfig config, std::shared_ptr<ContactlessReader> reader)
    : paymentCardReader_(reader ? std::move(reader)
                                : std::make_shared<ContactlessReader>(ContactlessReader::Options{})),
      config_(std::move(config)) {}

// Cutting the connection stops reader events from reaching the caller's callback once this object
// is gone.
FiservTTPReader::~FiservTTPReader() { QObject::disconnect(eventListener_); }

QCoro::Task<Result<Nothing, FiservTTPError>> FiservTTPReader::linkAccount(QString token) {
    using R = Result<Nothing, FiservTTPError>;
    // Keeps this object alive until the coroutine finishes, even if every other owner lets go
    // while it waits.
    auto self = shared_from_this();
    auto reader = paymentCardReader_;
    if (!reader) co_return R::failure(readerUnavailable("Link Account"));
    const auto error = co_await reader->linkAccount(token);
    // An account that is already linked counts as linked.
    if (!error || *error == ContactlessReaderError::accountAlreadyLinked) co_return R::success({});
    co_return R::failure(*error);
}

QCoro::Task<Result<Nothing, FiservTTPError>>
FiservTTPReader::initializeSession(QString token, std::function<void(const QString&)> onEvent) {
    using R = Result<Nothing, FiservTTPError>;
    auto self = shared_from_this();
    auto reader = paymentCardReader_;
    if (!reader) co_return R::failure(readerUnavailable("Initialize Session"));

    // One listener per reader: every foreground return prepares again, and
    // stacking listeners would repeat each event once per preparation.
    QObject::disconnect(eventListener_);
    // The connection is made before prepare, so events raised during preparation are forwarded
    // too. Using the reader as the context object drops the connection if the reader is destroyed.
    // The event's int argument is ignored.
    eventListener_ = QObject::connect(reader.get(), &ContactlessReader::eventOccurred, reader.get(),
                                      [onEvent = std::move(onEvent)](const QString& name, int) {
                                          if (onEvent) onEvent(name);
                                      });

    auto outcome = co_await reader->prepare(token);
    // On failure the stored session is not touched, so an earlier session, if any, stays in use
    // for readCard.
    if (auto* error = std::get_if<ContactlessReaderError>(&outcome)) co_return R::failure(*error);
    cardReaderSession_ = std::get<std::shared_ptr<ContactlessReaderSession>>(std::move(outcome));
    co_return R::success({});
}

QCoro::Task<Result<FiservTTPReader::ReadOutcome, FiservTTPError>> FiservTTPReader::readCard(Decimal amount,
                                                                                            QString currencyCode) {
    using R = Result<ReadOutcome, FiservTTPError>;
    auto self = shared_from_this();
    // The read keeps the session it started with, even if a preparation replaces it meanwhile.
    auto session = cardReaderSession_;
    // Calling readCard before initializeSession has succeeded takes this path.
    if (!session) {
        co_return R::success(ReadOutcome::failure(
            {QStringLiteral("Invalid Session"),
             QCoreApplication::translate("Quillmark", "The card reader session has not been initialized."),
             std::nullopt}));
    }
    // The amount is sent as the decimal's text form, and the transaction is always a purchase.
    ContactlessTransactionRequest request{amount.toString(), currencyCode,
                                          ContactlessTransactionRequest::Type::purchase};
    auto outcome = co_await session->readPaymentCard(request);
    if (auto* error = std::get_if<ContactlessReadError>(&outcome)) co_return R::failure(*error);
    auto& result = std::get<ContactlessReadResult>(outcome);
    // A read counts as successful only if both card data fields are present. If either is missing,
    // the expected-failure result below is returned.
    if (result.generalCardData && result.paymentCardData) co_return R::success(ReadOutcome::success(std::move(result)));
    co_return R::success(
        ReadOutcome::failure({QStringLiteral("Read Payment Card"),
                              QStringLiteral("The card was unable to be successfully read."), std::nullopt}));
}

} // namespace QM::Processors
