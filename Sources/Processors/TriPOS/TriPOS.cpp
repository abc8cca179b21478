/*
 * Drives an external card reader through the loaded reader SDK. start writes the merchant's
 * credentials into a configuration, registers an Initializer as SDK delegate and waits for the
 * first device callback or a time-out. performSale sends one sale request and waits for its
 * completion, its error or a time-out. SDK callbacks arrive on the SDK's thread and are queued
 * onto the main thread, where OneShot continuations accept only the first outcome. A sale answer
 * that comes after the time-out goes to LateAnswer, which logs it and passes an approval to the
 * caller's callback.
 */
#include "Processors/TriPOS/TriPOS.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QMetaObject>
#include <QStandardPaths>

#include <algorithm>

#include <Quillmark/QM.h>

#include "API/Models/ModelReading.h"
#include "Core/Clock.h"
#include "Core/Log.h"
#include "Core/MainThreadDeleter.h"
#include "Core/SettingsTable.h"
#include "Platform/ReaderSDK/TriPOSMobileSDK.h"
#include "Processors/Device/DeviceStatus.h"
#include "Processors/Namespace.h"
#include "Processors/TriPOS/OneShot.h"
#include "Processors/TriPOS/ReaderSDKLibrary.h"

namespace QM::Processors {

namespace {

using ReaderSDK::VTPConfiguration;
using ReaderSDK::VTPError;
using StartResult = Result<Nothing, APIError>;
using SaleResult = Result<ProcessorSale, APIError>;

const QString sourceFile = QStringLiteral("Sources/Processors/TriPOS");
const QString kitErrorDomain = QStringLiteral("TriPOS");

// Our own failures, beside the SDK's.
enum KitErrorCode {
    sdkUnavailable = 1,
    noCredentials = 2,
    startTimedOut = 3,
    deviceErrorWithoutError = 4,
    incompleteSale = 5,
    // The layers above read this code as a sale whose outcome is unknown.
    saleTimedOut = UnderlyingError::outcomeUnknownCode,
};

UnderlyingError underlying(const VTPError& error) {
    return UnderlyingError{error.domain, error.code, error.localizedDescription, std::nullopt};
}

UnderlyingError kitError(KitErrorCode code, const QString& text) {
    return UnderlyingError{kitErrorDomain, code, text, std::nullopt};
}

APIError processorFailure(ProcessorError error) { return APIError::processor(std::move(error)); }

// Renders an optional as Optional(text) or nil, with present text passed through Log::outside.
QString optionalText(const std::optional<QString>& text) {
    return text ? QStringLiteral("Optional(%1)").arg(Log::outside(*text)) : QStringLiteral("nil");
}

// Runs `work` on the main thread's event loop; dropped when the application is gone.
void onMainThread(std::function<void()> work) {
    // Queued even when already on the main thread, so the work always runs on a later turn of the
    // loop and never inside the caller.
    if (QCoreApplication* app = QCoreApplication::instance())
        QMetaObject::invokeMethod(app, std::move(work), Qt::QueuedConnection);
}

void logLateCallback(const QString& what) {
    Log::shared().log(QStringLiteral("*** Ignored a late reader callback: ") + what, Log::Severity::warning);
}

// The sale as a line names it: the backend's uuid and, when the reader's answer carries one, the
// reader's transaction id; never the card.
QString saleNamed(const QUuid& uuid, const std::optional<ReaderSDK::VTPSaleResponse>& response) {
    // Each layer is optional: no response, no host, no id or an empty id all give "none".
    const auto* host = response && response->host ? &*response->host : nullptr;
    const bool hasID = host && host->transactionID && !host->transactionID->isEmpty();
    return QStringLiteral("uuid %1, reader transaction id %2")
        .arg(ModelReading::canonicalUuid(uuid), hasID ? Log::outside(*host->transactionID) : QStringLiteral("none"));
}

// A sale the reader may have carried out with no answer that says so: named in one line.
SaleResult outcomeUnknown(const QString& what, const QUuid& uuid,
                          const std::optional<ReaderSDK::VTPSaleResponse>& response, ProcessorError error) {
    Log::shared().log(QStringLiteral("*** %1, outcome unknown: %2").arg(what, saleNamed(uuid, response)),
                      Log::Severity::error);
    return SaleResult::failure(processorFailure(std::move(error)));
}

// The reader's answer to a sale, read on the main thread.
SaleResult saleOutcome(ReaderSDK::TriPOSMobileSDK* sdk, const ProcessorAnalytics& analytics, const QUuid& uuid,
                       const std::optional<ReaderSDK::VTPSaleResponse>& response) {
    // A missing response, card, masked number or host leaves the answer unreadable. It is reported
    // as outcome unknown, not as a decline, because the sale may still have gone through.
    if (!response)
        return outcomeUnknown(QStringLiteral("Sale answered without a response"), uuid, response,
                              ProcessorError::invalidCompletion());
    if (!response->card || !response->card->maskedAccountNumber || !response->host)
        return outcomeUnknown(QStringLiteral("Sale response without card or host"), uuid, response,
                              ProcessorError::invalidCompletion());
    const auto& host = *response->host;
    // The SDK itself judges approval from the status. An approved sale must carry a transaction
    // id, because the returned ProcessorSale is keyed by it.
    if (sdk->isTransactionStatusApproved(response->transactionStatus)) {
        if (!host.transactionID || host.transactionID->isEmpty())
            return outcomeUnknown(QStringLiteral("Sale approved without a transaction id"), uuid, response,
                                  ProcessorError::missingValue());
        // The response's full description names the card; the id is enough here.
        Log::shared().log(QStringLiteral("*** Sale succeeded: transaction ") + Log::outside(*host.transactionID) +
                              QStringLiteral(", status approved"),
                          Log::Severity::info);
        return SaleResult::success(ProcessorSale{uuid, *host.transactionID, std::nullopt});
    }
    // Only a status that says the sale was not taken is a decline; any other may have charged the card.
    using Status = ReaderSDK::VTPTransactionStatus;
    // For example, a status other than approved, declined or failed ends here as outcome unknown,
    // never as a decline.
    if (response->transactionStatus != Status::declined && response->transactionStatus != Status::failed)
        return outcomeUnknown(QStringLiteral("Sale response neither approved nor declined"), uuid, response,
                              ProcessorError::invalidCompletion());
    // The decline code is built from the host's response code text and message, and it is reported
    // to analytics before the failure is returned.
    const auto code = ProcessorResponseCode::express(expressResponseCodeFromText(host.expressResponseCode),
                                                     host.expressResponseMessage);
    analytics.reportDeclined(code);
    return SaleResult::failure(processorFailure(ProcessorError::transactionDeclined(code)));
}

SaleResult saleFailure(const ProcessorAnalytics& analytics, const QUuid& uuid, const std::optional<VTPError>& error) {
    // An error callback that carries no error is treated like an unreadable answer, as outcome
    // unknown.
    if (!error)
        return outcomeUnknown(QStringLiteral("Sale error without an error"), uuid, std::nullopt,
                              ProcessorError::invalidCompletion());
    Log::shared().log(QStringLiteral("*** Sale failed due to error: %1 (%2)")
                          .arg(Log::outside(error->description()), saleNamed(uuid, std::nullopt)),
                      Log::Severity::error);
    analytics.reportInternalError({error->localizedDescription, error->description(), sourceFile, 341});
    // The SDK's error is passed up unchanged inside the processor error, after it has been logged
    // and reported.
    return SaleResult::failure(processorFailure(ProcessorError::underlying(underlying(*error))));
}

// The reader's answer after the sale's time-out, which left the outcome unknown. The card may be
// charged: an approval goes to whoever records it, and every such answer is named by the sale's
// uuid. Only the first counts; a repeated callback, or one after a sale that was answered, is not
// late but ignored.
struct LateAnswer {
    LateAnswer(QUuid uuid, TriPOS::LateApproval approval) : uuid(uuid), approval(std::move(approval)) {}

    bool takes() {
        // timedOut is set only by the sale's timer, after it has resumed the continuation. settled
        // lets exactly one late answer through. An answer after a normal completion, or a second
        // late answer, is therefore refused.
        if (!timedOut || settled) return false;
        settled = true;
        return true;
    }

    void settle(const SaleResult& outcome) const {
        const QString id = ModelReading::canonicalUuid(uuid);
        // Only a late approval reaches the callback. A late decline or error is only logged,
        // because the caller has already been given the time-out.
        if (outcome.isSuccess()) {
            Log::shared().log(QStringLiteral("*** Late reader approval of sale uuid %1: processor transaction id %2")
                                  .arg(id, Log::outside(outcome.value().transactionID)),
                              Log::Severity::warning);
            if (approval) approval(outcome.value());
            return;
        }
        const auto* processor = outcome.error().processorError();
        // Classifies the failure for the log: a processor error with a declined response code
        // counts as a decline, then an outcome-unknown error, and anything else as an error.
        const QString what = processor && processor->declinedResponseCode() ? QStringLiteral("declined")
                             : outcome.error().isOutcomeUnknown()           ? QStringLiteral("outcome unknown")
                                                                            : QStringLiteral("error");
        Log::shared().log(QStringLiteral("*** Late reader answer to sale uuid %1: %2 (%3)")
                              .arg(id, what, Log::oneLine(outcome.error().description(), 500)),
                          Log::Severity::warning);
    }

    QUuid uuid;
    TriPOS::LateApproval approval;
    bool timedOut = false;
    bool settled = false;
};

// What a sale's handlers reach from the SDK's thread. It holds the continuation and the flow's
// callbacks, so it ends on the main thread, whichever thread lets go of it last.
struct SaleAnswer {
    SaleAnswer(ReaderSDK::TriPOSMobileSDK* sdk, OneShot<SaleResult> continuation, ProcessorAnalytics analytics,
               QUuid uuid, std::shared_ptr<LateAnswer> late)
        : sdk(sdk), continuation(std::move(continuation)), analytics(std::move(analytics)), uuid(uuid),
          late(std::move(late)) {}

    // On the main thread.
    void complete(const std::optional<ReaderSDK::VTPSaleResponse>& response) const {
        // Once the continuation has been resumed, by the time-out or by an earlier answer, this
        // answer can only be late. It is settled if LateAnswer takes it and is otherwise logged
        // and dropped. saleOutcome still reports a declined late answer to analytics.
        if (continuation.isResumed()) {
            if (!late->takes()) return logLateCallback(QStringLiteral("sale completion"));
            return late->settle(saleOutcome(sdk, analytics, uuid, response));
        }
        // First answer: resumes the waiting performSale with the outcome, which runs it on this
        // call's stack.
        continuation.resume(saleOutcome(sdk, analytics, uuid, response));
    }

    // On the main thread.
    void fail(const std::optional<VTPError>& error) const {
        if (continuation.isResumed()) {
            if (!late->takes()) return logLateCallback(QStringLiteral("sale error"));
            return late->settle(saleFailure(analytics, uuid, error));
        }
        continuation.resume(saleFailure(analytics, uuid, error));
    }

    ReaderSDK::TriPOSMobileSDK* sdk;
    OneShot<SaleResult> continuation;
    ProcessorAnalytics analytics;
    QUuid uuid;
    std::shared_ptr<LateAnswer> late;
};

} // namespace

// Passes the SDK's device events to the device status, on the main thread.
class TriPOS::DeviceStatusDelegate final : public ReaderSDK::VTPDelegate {
public:
    DeviceStatusDelegate(std::function<void(std::optional<QString>)> connect, std::function<void()> disconnect)
        : connect_(std::move(connect)), disconnect_(std::move(disconnect)) {}

    void deviceDidConnect(const std::optional<QString>& description, const std::optional<QString>&,
                          const std::optional<QString>&) override {
        // Copies the callback into the queued work, so the delegate need not be reached again once
        // the work runs.
        onMainThread([connect = connect_, description] { connect(description); });
    }
    void deviceDidDisconnect() override {
        onMainThread([disconnect = disconnect_] { disconnect(); });
    }
    // Device errors are dropped here; while start is waiting, the Initializer registered beside
    // this delegate reports them.
    void deviceDidError(const std::optional<VTPError>&) override {}

private:
    std::function<void(std::optional<QString>)> connect_;
    std::function<void()> disconnect_;
};

// One initialisation: starts the SDK and waits for the reader's first device
// callback or the time-out, whichever comes first; the rest are ignored.
class TriPOS::Initializer final : public ReaderSDK::VTPDelegate, public std::enable_shared_from_this<Initializer> {
public:
    Initializer(ReaderSDK::TriPOSMobileSDK* sdk, VTPConfiguration configuration, OneShot<StartResult> continuation,
                ProcessorAnalytics analytics, std::shared_ptr<Clock> clock, std::chrono::milliseconds timeout)
        : sdk_(sdk), configuration_(std::move(configuration)), continuation_(std::move(continuation)),
          analytics_(std::move(analytics)), clock_(std::move(clock)), timeout_(timeout) {}

    ~Initializer() override { Log::shared().log(QStringLiteral("*** Initializer deinit"), Log::Severity::info); }

    // On the main thread.
    void start() {
        VTPError error;
        // A synchronous failure to initialise finishes at once with the SDK's error, and no timer
        // is started.
        if (!sdk_->sharedVtp()->initializeWithConfiguration(configuration_, &error)) {
            Log::shared().log(QStringLiteral("*** vtp.initialize failed: ") + Log::outside(error.description()),
                              Log::Severity::error);
            analytics_.reportInternalError({error.localizedDescription, error.description(), sourceFile, 248});
            finish(StartResult::failure(processorFailure(ProcessorError::underlying(underlying(error)))));
            return;
        }
        Log::shared().log(QStringLiteral("*** vtp.initialize"), Log::Severity::info);
        // The timer holds only a weak reference, so it does not keep the Initializer alive; if the
        // Initializer is already gone, a firing does nothing.
        std::weak_ptr<Initializer> weak = weak_from_this();
        timer_ = clock_->makeTimer(timeout_, false, [weak] {
            if (auto self = weak.lock()) self->timedOut();
        });
    }

    // SDK thread.
    void deviceDidConnect(const std::optional<QString>& description, const std::optional<QString>&,
                          const std::optional<QString>&) override {
        // The strong capture keeps the Initializer alive until the queued work runs. The isResumed
        // check runs on the main thread, so whichever of connect, error or time-out comes first
        // wins.
        onMainThread([self = shared_from_this(), description] {
            if (self->continuation_.isResumed()) return logLateCallback(QStringLiteral("deviceDidConnect"));
            Log::shared().log(QStringLiteral("*** deviceDidConnect: ") + optionalText(description),
                              Log::Severity::info);
            self->finish(StartResult::success(Nothing{}));
        });
    }

    // SDK thread.
    void deviceDidError(const std::optional<VTPError>& error) override {
        onMainThread([self = shared_from_this(), error] {
            if (self->continuation_.isResumed()) return logLateCallback(QStringLiteral("deviceDidError"));
            // An error callback without an error becomes the kit's own deviceErrorWithoutError
            // code with a fixed message.
            const UnderlyingError failure =
                error ? underlying(*error)
                      : kitError(deviceErrorWithoutError,
                                 QStringLiteral("The card reader reported an unknown device error."));
            Log::shared().log(QStringLiteral("*** deviceDidError: ") +
                                  (error ? QStringLiteral("Optional(%1)").arg(Log::outside(error->description()))
                                         : QStringLiteral("nil")),
                              Log::Severity::error);
            self->analytics_.reportInternalError({failure.localizedDescription,
                                                  error ? error->description() : failure.localizedDescription,
                                                  sourceFile, 262});
            self->finish(StartResult::failure(processorFailure(ProcessorError::underlying(failure))));
        });
    }

private:
    void timedOut() {
        // A device callback has already finished this start, so the time-out has no effect.
        if (continuation_.isResumed()) return;
        // Whole seconds, truncated: a 1500 ms time-out reads as 1 s.
        const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(timeout_).count();
        Log::shared().log(QStringLiteral("*** The card reader did not connect within %1 s").arg(seconds),
                          Log::Severity::error);
        finish(StartResult::failure(processorFailure(ProcessorError::underlying(kitError(
            startTimedOut, QStringLiteral("The card reader did not connect within %1 seconds.").arg(seconds))))));
    }

    // Unregisters before resuming, so this initialisation resumes `start` once.
    void finish(StartResult result) {
        Log::shared().log(QStringLiteral("*** Initializer cleanup"), Log::Severity::info);
        if (timer_) timer_->invalidate();
        sdk_->sharedVtp()->removeDelegate(this);
        // resume continues the waiting start coroutine on this stack, so the timer and the
        // delegate must already be cleared by now.
        continuation_.resume(std::move(result));
    }

    ReaderSDK::TriPOSMobileSDK* sdk_;
    VTPConfiguration configuration_;
    OneShot<StartResult> continuation_;
    ProcessorAnalytics analytics_;
    std::shared_ptr<Clock> clock_;
    std::chrono::milliseconds timeout_;
    std::shared_ptr<Timer> timer_;
};

// Each time-out comes from the options or else from its setting, floored at one second, so a
// setting of 0 or -5 still gives 1 s. The library is loaded once per TriPOS, here.
TriPOS::TriPOS(const Mode& mode, ProcessorAnalytics analytics, Options options)
    : isRelease_(mode.isRelease()), analytics_(std::move(analytics)),
      clock_(options.clock ? std::move(options.clock) : SystemClock::shared()),
      startTimeout_(options.startTimeout.value_or(
          std::chrono::seconds(std::max(1, SettingsTable::readerStartTimeoutSeconds.value())))),
      saleTimeout_(options.saleTimeout.value_or(
          std::chrono::seconds(std::max(1, SettingsTable::readerSaleTimeoutSeconds.value())))),
      library_(ReaderSDKLibrary::load(options.libraryPath)), configuration_(std::make_unique<VTPConfiguration>()) {
    // Without injected callbacks, device events go to the shared DeviceStatus. The delegate is
    // made main-thread-shared because the SDK may hold the last reference to it.
    auto connect =
        options.deviceDidConnect ? std::move(options.deviceDidConnect) : [](std::optional<QString> description) {
            DeviceStatus::shared().deviceDidConnect(description, std::nullopt, std::nullopt);
        };
    auto disconnect = options.deviceDidDisconnect ? std::move(options.deviceDidDisconnect)
                                                  : [] { DeviceStatus::shared().deviceDidDisconnect(); };
    deviceStatusDelegate_ = makeMainThreadShared<DeviceStatusDelegate>(std::move(connect), std::move(disconnect));

    // With no SDK the configuration keeps its defaults, and start and performSale fail with the
    // unavailable error.
    if (!sdk()) {
        reportUnavailable();
        return;
    }
    // Fixed host, device and transaction settings; start adds the merchant's credentials and
    // terminal profile later.
    auto& host = configuration_->hostConfiguration();
    host.applicationName = QStringLiteral("Quillmark SDK");
    host.applicationVersion = QM::version();
    auto& device = configuration_->deviceConfiguration();
    device.terminalId = QStringLiteral("0001");
    auto& transaction = configuration_->transactionConfiguration();
    transaction.isGiftCardAllowed = false;
    transaction.currencyCode = 840;
    transaction.marketCode = 6;
    transaction.arePartialApprovalsAllowed = false;
    transaction.areDuplicateTransactionsAllowed = true;
    transaction.isCashbackAllowed = false;
    transaction.quickChipEnabled = true;
    transaction.isDebitAllowed = true;
    transaction.isEmvAllowed = true;
    auto& application = configuration_->applicationConfiguration();
    // A release mode gives application mode 0, and any other mode gives 1.
    application.mode = isRelease_ ? 0 : 1;
    application.idlePrompt = QStringLiteral("\nQuillmark SDK");
    device.deviceType = 1;
    device.terminalType = 1;
    device.isKeyedEntryAllowed = true;
    device.isContactlessEntryAllowed = true;
    configuration_->storeAndForwardConfiguration().shouldTransactionsBeAutomaticallyForwarded = false;
}

// Destroying a TriPOS also deinitialises the SDK's shared session, not just this object's
// delegate.
TriPOS::~TriPOS() { deinitialize(); }

ReaderSDK::TriPOSMobileSDK* TriPOS::sdk() const { return library_->sdk(); }

bool TriPOS::isSDKAvailable() const { return sdk() != nullptr; }

QString TriPOS::sdkUnavailableReason() const { return library_->unavailableReason(); }

void TriPOS::reportUnavailable() const {
    Log::shared().log(QStringLiteral("*** Card reader SDK not available, external card reader disabled: ") +
                          Log::outside(library_->unavailableReason()),
                      Log::Severity::error);
}

namespace {

// Returned by start and performSale when no SDK was loaded.
APIError unavailableError() {
    return processorFailure(ProcessorError::underlying(
        kitError(sdkUnavailable, QStringLiteral("The card reader software is not installed in this app."))));
}

// The processor's test account, for the prerelease modes only.
WorldPayCredentials testAccount() {
    // Every field comes from settings; empty settings give empty credentials, which start passes
    // on unchanged.
    WorldPayCredentials credentials;
    credentials.applicationId = SettingsTable::readerTestApplicationId.value();
    credentials.acceptorId = SettingsTable::readerTestAcceptorId.value();
    credentials.accountId = SettingsTable::readerTestAccountId.value();
    credentials.accountToken = SettingsTable::readerTestAccountToken.value();
    return credentials;
}

} // namespace

QCoro::Task<Result<Nothing, APIError>> TriPOS::start(std::optional<WorldPayCredentials> merchantCredentials,
                                                     ProcessorTerminal terminal) {
    ReaderSDK::TriPOSMobileSDK* const sdk = this->sdk();
    if (!sdk) {
        reportUnavailable();
        co_return StartResult::failure(unavailableError());
    }
    // Only a release mode requires the merchant's own account. Other modes fall back to the test
    // account from settings.
    if (!merchantCredentials) {
        if (isRelease_) {
            Log::shared().log(QStringLiteral("*** No processor credentials for the card reader"), Log::Severity::error);
            co_return StartResult::failure(processorFailure(ProcessorError::underlying(
                kitError(noCredentials, QStringLiteral("The merchant has no card reader account.")))));
        }
        merchantCredentials = testAccount();
    }
    // Credentials are written into the shared configuration_, so each start overwrites those of
    // the previous start.
    auto& host = configuration_->hostConfiguration();
    host.applicationId = merchantCredentials->applicationId;
    host.acceptorId = merchantCredentials->acceptorId;
    host.accountId = merchantCredentials->accountId;
    host.accountToken = merchantCredentials->accountToken;
    host.setValue(terminal.profileId, QStringLiteral("terminalProfileId"));

    OneShot<StartResult> continuation;
    // The SDK's thread may hold the last reference to it.
    auto initializer =
        makeMainThreadShared<Initializer>(sdk, *configuration_, continuation, analytics_, clock_, startTimeout_);
    // Both delegates are registered before initialisation is queued, so the first device callback
    // already finds them. The status delegate stays registered until deinitialize.
    sdk->sharedVtp()->addDelegate(initializer);
    sdk->sharedVtp()->addDelegate(deviceStatusDelegate_);
    // Initialisation runs on a later turn of the main loop, after this coroutine has reached its
    // wait on the continuation.
    onMainThread([initializer] { initializer->start(); });
    // Only the continuation is touched after this, so a released TriPOS is no danger.
    co_return co_await continuation.wait();
}

QCoro::Task<Result<ProcessorSale, APIError>> TriPOS::performSale(Decimal amount, QString ticketNumber,
                                                                 QString referenceNumber, QUuid uuid,
                                                                 LateApproval lateApproval) {
    ReaderSDK::TriPOSMobileSDK* const sdk = this->sdk();
    if (!sdk) {
        reportUnavailable();
        co_return SaleResult::failure(unavailableError());
    }
    // Fixed lane, clerk and shift values. The amount is sent as the Decimal's text, and tip, tax
    // and fee are left empty.
    ReaderSDK::VTPSaleRequest request;
    request.cardholderPresentCode = 2;
    request.clerkNumber = QStringLiteral("1");
    request.convenienceFeeAmount = std::nullopt;
    request.laneNumber = QStringLiteral("01");
    request.referenceNumber = referenceNumber;
    request.salesTaxAmount = std::nullopt;
    request.shiftID = QStringLiteral("1");
    request.ticketNumber = ticketNumber;
    request.tipAmount = std::nullopt;
    request.transactionAmount = amount.toString();

    OneShot<SaleResult> continuation;
    // Shared by the answer and the timer: the timer marks the time-out, and the answer settles
    // anything that arrives after it.
    const auto late = std::make_shared<LateAnswer>(uuid, std::move(lateApproval));
    // Both handlers run on the SDK's thread and hold only this; the outcome is settled on the main thread.
    const auto answer = makeMainThreadShared<SaleAnswer>(sdk, continuation, analytics_, uuid, late);
    // Each handler only queues work. Every outcome check happens on the main thread, so
    // completion, error and time-out never race.
    auto completion = [answer](const std::optional<ReaderSDK::VTPSaleResponse>& response) {
        onMainThread([answer, response] { answer->complete(response); });
    };
    auto errorHandler = [answer](const std::optional<VTPError>& error) {
        onMainThread([answer, error] { answer->fail(error); });
    };
    sdk->sharedVtp()->processSaleRequest(request, std::move(completion), std::move(errorHandler));
    const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(saleTimeout_).count();
    // Filled in only after the timer exists, because makeTimer needs the callback first.
    const auto timerHandle = std::make_shared<std::weak_ptr<Timer>>();
    const auto timer = clock_->makeTimer(saleTimeout_, false, [continuation, seconds, timerHandle, late, uuid] {
        // The sale ends inside this call and drops its timer: the timer stays until the call returns.
        const auto firing = timerHandle->lock();
        if (continuation.isResumed()) return;
        // Marked before resuming, so that any answer arriving afterwards is taken as late instead
        // of ignored.
        late->timedOut = true;
        Log::shared().log(QStringLiteral("*** The card reader did not answer the sale within %1 s, outcome unknown: %2")
                              .arg(QString::number(seconds), saleNamed(uuid, std::nullopt)),
                          Log::Severity::error);
        continuation.resume(SaleResult::failure(processorFailure(ProcessorError::underlying(
            kitError(saleTimedOut,
                     QStringLiteral("The card reader did not answer the sale within %1 seconds.").arg(seconds))))));
    });
    *timerHandle = timer;
    // Only locals are touched after this, so a released TriPOS is no danger.
    auto outcome = co_await continuation.wait();
    // Needed when an answer came first, so the timer cannot fire on a sale that is already
    // finished.
    timer->invalidate();
    co_return outcome;
}

void TriPOS::deinitialize() {
    ReaderSDK::TriPOSMobileSDK* const sdk = this->sdk();
    // Only the status delegate is removed here; each Initializer removes itself in finish.
    if (sdk) sdk->sharedVtp()->removeDelegate(deviceStatusDelegate_.get());
    Log::shared().log(QStringLiteral("*** TriPOS deinit"), Log::Severity::info);
    if (!sdk) return;
    VTPError error;
    // A failure is logged and reported but not returned, and destruction goes on regardless.
    if (!sdk->sharedVtp()->deinitialize(&error)) {
        Log::shared().log(QStringLiteral("*** VTP failed to deinitialize: ") + Log::outside(error.description()),
                          Log::Severity::error);
        analytics_.reportInternalError({error.localizedDescription, error.description(), sourceFile, 202});
    }
}

// Lists the entries of the app's cache Logs folder as file URLs, oldest first. A missing cache
// location or Logs folder gives an empty list.
QList<QUrl> TriPOS::logFileURLs() {
    const QString caches = QStandardPaths::writableLocation(QStandardPaths::CacheLocation);
    if (caches.isEmpty()) return {};
    const QDir logs(caches + QStringLiteral("/Logs"));
    if (!logs.exists()) return {};
    // Hidden and system entries and subfolders are included; only . and .. are left out.
    QFileInfoList entries =
        logs.entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::NoSort);
    // A file without a modification date counts by its creation date, or now.
    const QDateTime now = QDateTime::currentDateTimeUtc();
    const auto dateOf = [&now](const QFileInfo& info) {
        QDateTime date = info.lastModified();
        if (!date.isValid()) date = info.birthTime();
        return date.isValid() ? date : now;
    };
    // The stable sort keeps the directory's own order for equal dates. A file with neither date
    // counts as now, so it sorts after every file dated earlier.
    std::stable_sort(entries.begin(), entries.end(),
                     [&](const QFileInfo& a, const QFileInfo& b) { return dateOf(a) < dateOf(b); });
    QList<QUrl> urls;
    urls.reserve(entries.size());
    for (const QFileInfo& entry : entries) urls << QUrl::fromLocalFile(entry.absoluteFilePath());
    return urls;
}

} // namespace QM::Processors
