/*
 * Drives Tap to Pay through a FiservTTPCardReader. setup builds a new reader from the credentials
 * and terminal and fetches a token. prepareTapToPay then links the account and prepares the
 * session, and performSale charges through the reader and turns the processor's answer into a sale
 * or an error. Status flags are plain members that these calls set as they finish. Every coroutine
 * takes a weak copy of self_ and checks it after each co_await before touching members.
 * Application notifications prepare the session again on return to the foreground and report a
 * disconnect on entering the background.
 */
#include "Processors/Fiserv/Fiserv.h"

#include "Core/ApplicationState.h"

#include "API/Models/ModelReading.h"
#include "Core/Log.h"
#include "Core/NotificationCenter.h"
#include "Platform/ContactlessReader/ContactlessReader.h"
#include "Processors/Device/DeviceStatus.h"
#include "Processors/Fiserv/FiservTTPCardReader.h"
#include "Processors/Fiserv/FiservTTPConfig.h"
#include "Processors/Namespace.h"

namespace QM::Processors {

namespace {

const QString sourceFile = QStringLiteral("Sources/Processors/Fiserv");

// Wraps a card-reader error as a processor error through underlyingError.
APIError processorFailure(const FiservTTPError& error) {
    return APIError::processor(ProcessorError::underlying(underlyingError(error)));
}

// The processor's id is two optional levels deep; if either level is missing, the result is none.
std::optional<QString> transactionIdOf(const FiservTTPChargeResponse& answer) {
    if (answer.gatewayResponse && answer.gatewayResponse->transactionProcessingDetails)
        return answer.gatewayResponse->transactionProcessingDetails->transactionId;
    return std::nullopt;
}

// Only the card-reader alternative of FiservTTPError carries an id; any other alternative gives
// none.
std::optional<QString> transactionIdOf(const FiservTTPError& error) {
    const auto* failed = std::get_if<FiservTTPCardReaderError>(&error);
    return failed ? failed->transactionId : std::nullopt;
}

// A charge that may have taken the money with no answer that says so: one line names the sale by
// its uuid and by the processor's id when the answer carried one.
APIError outcomeUnknown(const QUuid& uuid, const std::optional<QString>& transactionId, const APIError& error) {
    // The id goes through Log::outside and the description is cut to one line of at most 500
    // characters. The error is returned unchanged, so callers can log and fail in one expression.
    Log::shared().log(QStringLiteral("*** Sale outcome unknown: uuid %1, processor transaction id %2 (%3)")
                          .arg(ModelReading::canonicalUuid(uuid),
                               transactionId ? Log::outside(*transactionId) : QStringLiteral("none"),
                               Log::oneLine(error.description(), 500)),
                      Log::Severity::error);
    return error;
}

} // namespace

const QString Fiserv::willEnterForegroundNotification = ApplicationState::willEnterForegroundNotification();
const QString Fiserv::didEnterBackgroundNotification = ApplicationState::didEnterBackgroundNotification();

// self_ is owned only by this object, so it dies with it. Every weak copy held by a running
// coroutine then expires.
Fiserv::Fiserv(Mode mode) : mode_(std::move(mode)), self_(std::make_shared<Fiserv*>(this)) {}

// The observer lambdas capture this, so they must be cancelled before the object is gone.
Fiserv::~Fiserv() { removeNotificationObservers(); }

FiservTTPConfig Fiserv::makeConfig(const Mode& mode, const FiServCredentials& credentials,
                                   const ProcessorTerminal& terminal) {
    FiservTTPConfig config;
    config.secretKey = Secret(credentials.apiSecret);
    config.apiKey = credentials.apiKey;
    // Only release modes reach production; every other mode uses the sandbox.
    config.environment = mode.isRelease() ? FiservTTPEnvironment::Production : FiservTTPEnvironment::Sandbox;
    // Terminal values that are absent fall back to fixed defaults; the credentials' values are
    // used as given.
    config.currencyCode = terminal.currencyCode.value_or(QStringLiteral("USD"));
    config.merchantId = credentials.merchantId;
    config.appleTtpMerchantId = std::nullopt;
    config.merchantName = terminal.merchantName.value_or(QStringLiteral("Quillmark"));
    config.merchantCategoryCode = terminal.mccCode.value_or(QStringLiteral("7299"));
    config.terminalId = credentials.terminalId;
    config.terminalProfileId = terminal.profileId;
    return config;
}

QCoro::Task<Result<Nothing, APIError>> Fiserv::setup(FiServCredentials credentials, ProcessorTerminal terminal) {
    using R = Result<Nothing, APIError>;
    const std::weak_ptr<Fiserv*> alive = self_;
    // Without a factory, null is passed and the card reader is left to choose its contactless
    // reader.
    auto reader = std::make_shared<FiservTTPCardReader>(makeConfig(mode_, credentials, terminal),
                                                        readerFactory_ ? readerFactory_() : nullptr);
    // The reader is replaced before the token request, so later calls use the new reader even if
    // this set-up fails.
    cardReader_ = reader;

    // Registered once, until removeNotificationObservers clears the flag; later set-ups reuse the
    // same observers.
    if (!notificationsInitialized_) {
        auto& center = NotificationCenter::defaultCenter();
        foregroundSubscription_ = center.addObserver(willEnterForegroundNotification, [this](const Notification&) {
            performLoginFromApplicationNotification();
        });
        backgroundSubscription_ = center.addObserver(
            didEnterBackgroundNotification, [this](const Notification&) { deviceDidDisconnectNotification(); });
        notificationsInitialized_ = true;
    }
    // Only the current reader reports readiness; the replaced reader's subscription goes with it.
    sessionReadySubscription_ =
        reader->sessionReadySubject().subscribe([this](bool ready) { cardReaderActive_ = ready; });

    // Cleared only when the processor survives the await.
    isBusy_ = true;
    const auto token = co_await reader->requestToken();
    // If the processor was destroyed during the request, no member is touched and only the outcome
    // is returned.
    if (alive.expired()) co_return token.isSuccess() ? R::success({}) : R::failure(processorFailure(token.error()));
    isBusy_ = false;
    // On failure, hasToken_ is left as it was.
    if (!token.isSuccess()) co_return R::failure(processorFailure(token.error()));
    hasToken_ = true;
    co_return R::success({});
}

// The session is prepared even when linking failed, because linkAccount reports no outcome.
QCoro::Task<> Fiserv::prepareTapToPay() {
    const std::weak_ptr<Fiserv*> alive = self_;
    co_await linkAccount();
    if (alive.expired()) co_return;
    co_await initializeSession();
}

QCoro::Task<> Fiserv::linkAccount() {
    const std::weak_ptr<Fiserv*> alive = self_;
    // A local copy keeps the reader in use alive even if a new set-up replaces cardReader_ during
    // the await.
    auto reader = cardReader_;
    // Without a set-up nothing happens: no log, no report, and the flags are unchanged.
    if (!reader) co_return;
    isBusy_ = true;
    const auto outcome = co_await reader->linkAccount();
    if (alive.expired()) co_return;
    isBusy_ = false;
    if (outcome.isSuccess()) {
        accountLinked_ = true;
        co_return;
    }
    // On failure the error is logged and reported, and accountLinked_ keeps its old value.
    Log::shared().log(QStringLiteral("*** Fiserv account linking failed: ") + description(outcome.error()),
                      Log::Severity::error);
    reportInternalError(localizedDescription(outcome.error()), description(outcome.error()), 68);
}

QCoro::Task<> Fiserv::initializeSession() {
    const std::weak_ptr<Fiserv*> alive = self_;
    auto reader = cardReader_;
    if (!reader) co_return;
    isBusy_ = true;
    const auto outcome = co_await reader->prepareSession();
    if (alive.expired()) co_return;
    isBusy_ = false;
    if (outcome.isSuccess()) {
        // Both flags are set, and the device status is told of a connection with no device
        // details.
        cardReaderActive_ = true;
        readyForPayments_ = true;
        deviceStatus().deviceDidConnect(std::nullopt, std::nullopt, std::nullopt);
        co_return;
    }
    Log::shared().log(QStringLiteral("*** Fiserv session init failed: ") + description(outcome.error()),
                      Log::Severity::error);
    reportInternalError(localizedDescription(outcome.error()), description(outcome.error()), 86);
}

QCoro::Task<Result<ProcessorSale, APIError>> Fiserv::performSale(Decimal amount, QString ticketNumber,
                                                                 QString referenceNumber, QUuid uuid) {
    using R = Result<ProcessorSale, APIError>;
    const std::weak_ptr<Fiserv*> alive = self_;
    auto reader = cardReader_;
    if (!reader) {
        co_return R::failure(processorFailure(
            FiservTTPCardReaderError{QStringLiteral("Read Payment Card"),
                                     QStringLiteral("The card reader has not been set up."), std::nullopt}));
    }
    isBusy_ = true;
    // The task is made and named before the await, as in the card reader.
    auto charging = reader->charge(amount, ticketNumber, referenceNumber);
    const auto charged = co_await std::move(charging);
    // isBusy_ is cleared only if the processor still exists; the result is built from locals
    // either way.
    if (!alive.expired()) isBusy_ = false;
    if (!charged.isSuccess()) {
        const APIError failure = processorFailure(charged.error());
        // Only outcome-unknown failures are logged with the uuid and the processor's id.
        if (failure.isOutcomeUnknown())
            co_return R::failure(outcomeUnknown(uuid, transactionIdOf(charged.error()), failure));
        co_return R::failure(failure);
    }

    const FiservTTPChargeResponse& answer = charged.value();
    const std::optional<QString> transactionId = transactionIdOf(answer);
    // A success with no processor id is treated as unknown: the card may have been charged, but
    // the sale cannot be named.
    if (!transactionId)
        co_return R::failure(outcomeUnknown(uuid, std::nullopt, APIError::processor(ProcessorError::missingValue())));

    // Approved only when the processor says so: an answer without a status
    // must never become a sale the payer was not charged for.
    const auto* receipt = answer.paymentReceipt ? &*answer.paymentReceipt : nullptr;
    const auto* details = receipt && receipt->processorResponseDetails ? &*receipt->processorResponseDetails : nullptr;
    if (!details || !details->approvalStatus)
        co_return R::failure(outcomeUnknown(uuid, transactionId, APIError::processor(ProcessorError::missingValue())));
    // The EMV data is the source's general card data, which the card reader has replaced with the
    // phone's own read in hexadecimal.
    if (*details->approvalStatus == QLatin1String("APPROVED")) {
        const std::optional<QString> emvData = answer.source ? answer.source->generalCardData : std::nullopt;
        co_return R::success(ProcessorSale{uuid, *transactionId, emvData});
    }
    // Nor is a status the kit does not know ("approved", "WAITING", ...) a decline: the card may
    // have been charged, so its outcome is unknown.
    if (*details->approvalStatus != QLatin1String("DECLINED"))
        co_return R::failure(
            outcomeUnknown(uuid, transactionId, APIError::processor(ProcessorError::invalidCompletion())));

    // The decline code comes from the answer's response code text and message. Analytics hears of
    // it only while the processor exists.
    const auto code =
        ProcessorResponseCode::fiserv(fiservResponseCodeFromText(details->responseCode), details->responseMessage);
    if (!alive.expired()) analytics_.reportDeclined(code);
    co_return R::failure(APIError::processor(ProcessorError::transactionDeclined(code)));
}

// The weak pointer is a parameter rather than a capture, so it lives in the coroutine frame after
// the temporary lambda is gone. The task is not awaited.
void Fiserv::performLoginFromApplicationNotification() {
    const std::weak_ptr<Fiserv*> alive = self_;
    // Runs on its own; the session is prepared again with the last set-up's token.
    [](std::weak_ptr<Fiserv*> alive) -> QCoro::Task<> {
        Log::shared().log(QStringLiteral("Fiserv refreshing token via UIApplicationWillEnterForegroundNotification"),
                          Log::Severity::info);
        Fiserv* processor = nullptr;
        if (auto self = alive.lock()) processor = *self;
        if (processor) co_await processor->initializeSession();
    }(alive);
}

// Goes to the injected device status, or to the shared one.
void Fiserv::deviceDidDisconnectNotification() { deviceStatus().deviceDidDisconnect(); }

// Clearing the flag lets a later set-up register the observers again.
void Fiserv::removeNotificationObservers() {
    foregroundSubscription_.cancel();
    backgroundSubscription_.cancel();
    notificationsInitialized_ = false;
}

// A status set through setDeviceStatus is not owned here and must outlive this object.
DeviceStatus& Fiserv::deviceStatus() const { return deviceStatus_ ? *deviceStatus_ : DeviceStatus::shared(); }

// The report carries this file's path and the number the caller passes.
void Fiserv::reportInternalError(const QString& localizedDescription, const QString& description, int line) const {
    analytics_.reportInternalError({localizedDescription, description, sourceFile, line});
}

} // namespace QM::Processors
