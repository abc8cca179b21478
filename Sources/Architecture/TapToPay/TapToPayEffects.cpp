/*
 * Builds the effects the reducers return. Tasks are coroutines that get a Sender, send result
 * actions back, and pass send.lifetime to most waits so they end with the flow. Both charges first
 * sync sales kept from earlier approvals, then check flowIsOver before the card or the backend is
 * reached. They mark the charge sent and then answered on the SaleRecorder. When the flow ended
 * meanwhile, they settle or log the outcome instead of sending it. The token refresh loop runs
 * under tokenRefreshID, so close can cancel it; the other fire-and-forget effects wrap defaults,
 * analytics, logging and teardown.
 */
#include "Architecture/TapToPay/TapToPayEffects.h"

#include <charconv>
#include <cmath>

#include "API/Models/ModelReading.h"
#include "API/Pipeline/ChargeAnswer.h"
#include "Architecture/Namespace.h"
#include "Core/Log.h"

namespace QM::Architecture::TapToPay::Effects {

namespace {

// The pause after a first-time reader is ready, before ReaderReady is sent.
constexpr auto kFirstTimeReaderPause = std::chrono::milliseconds(5000);

// Key shared by startTokenRefresh, which registers the loop, and close, which cancels it.
QString tokenRefreshID() { return QStringLiteral("tokenRefresh"); }

// A wait of `remaining` seconds; nothing for zero or less, and a day at most, which no
// minimum loading time comes near.
Clock::Duration waitFor(double remaining) {
    // The negated test also turns NaN into no wait. For example, 0.5 gives 500 ms, and 100000
    // seconds is cut to 86400000 ms.
    if (!(remaining > 0)) return Clock::Duration(0);
    return Clock::Duration(static_cast<long long>(std::min(remaining, 86400.0) * 1000.0));
}

template <class MakeAction>
TapToPayEffect delayed(const Environment& environment, double minimum, double remaining, MakeAction makeAction) {
    return TapToPayEffect::task(
        [clock = environment.clock, minimum, remaining, makeAction](Sender<Action> send) -> QCoro::Task<> {
            Log::shared().log(QStringLiteral("*** TTP delayed ") + secondsText(minimum) + QLatin1Char('+') +
                              secondsText(remaining));
            co_await clock->sleep(waitFor(remaining), send.lifetime);
            send(makeAction());
        });
}

// Records the sales approved earlier before a new charge starts, one by one; a sale the flow's
// close already took is left to it.
QCoro::Task<> syncKeptSales(std::shared_ptr<SaleRecorder> recorder, BackendClient api, QList<ProcessorSale> sales,
                            Sender<Action> send) {
    for (const auto& sale : sales) {
        auto result = co_await SaleRecorder::sync(recorder, api, sale, send.lifetime);
        if (result) send(Actions::ReceiveKeptSaleSync{std::move(*result)});
    }
}

// A sender without a lifetime never counts as gone.
bool flowHasGone(const Sender<Action>& send) { return send.lifetime && send.lifetime->hasEnded(); }

// The flow closed, or its store is gone: a charge not yet at the card stops here.
bool flowIsOver(const Sender<Action>& send, const SaleRecorder& recorder) {
    return flowHasGone(send) || recorder.isClosed();
}

// The keyed payment in a line: what its request carried and, when an answer gave it one, its uuid.
QString keyedPayment(const QString& named, const std::optional<QUuid>& uuid) {
    // Appends the canonical uuid only when there is one. Otherwise the name stays as the request
    // described it.
    return uuid ? named + QStringLiteral(", uuid ") + ModelReading::canonicalUuid(*uuid) : named;
}

// The uuid of a keyed payment as its answer gave it, however the answer read.
std::optional<QUuid> answeredUuid(const Result<BackendClient::RawResponse, APIError>& raw,
                                  const Result<Transaction, APIError>& result) {
    // A read transaction gives its uuid. A body that could not be read as a transaction may still
    // hold one. A failed send gives none.
    if (result.isSuccess()) return result.value().uuid;
    if (raw.isSuccess()) return ChargeAnswer::paymentUuid(raw.value().body);
    return std::nullopt;
}

// Unknown either through a transaction status that maps to unknown, or through an error flagged as
// unknown outcome.
bool isOutcomeUnknown(const Result<Transaction, APIError>& result) {
    return result.isSuccess() ? Transaction::payment(result.value().status) == Transaction::Payment::unknown
                              : result.error().isOutcomeUnknown();
}

// Error descriptions are folded onto one line of at most 500 characters.
QString whyUnknown(const Result<Transaction, APIError>& result) {
    return result.isSuccess() ? QStringLiteral("status %1").arg(Transaction::rawValue(result.value().status))
                              : Log::oneLine(result.error().description(), 500);
}

// A keyed charge whose outcome is unknown, on the flow's screen: one line names the payment.
void logKeyedOutcomeUnknown(const Result<Transaction, APIError>& result, const QString& payment) {
    Log::shared().log(QStringLiteral("*** Direct payment outcome unknown: %1 (%2)").arg(payment, whyUnknown(result)),
                      Log::Severity::error);
}

// A keyed charge answered once its flow is over reaches no screen: one line says how it ended and
// names the payment, by its uuid when the answer holds one. The backend took the payment itself,
// so nothing is left to record. An outcome the application's quit already named unknown is not
// named twice.
void logKeyedAnswerAfterTheFlow(const Result<Transaction, APIError>& result, const QString& payment, bool namedAtQuit) {
    // The unknown case is checked first, because a failed result can also be an unknown outcome.
    if (isOutcomeUnknown(result)) {
        if (namedAtQuit) return;
        Log::shared().log(QStringLiteral("*** Direct payment outcome unknown after its flow ended: %1 (%2)")
                              .arg(payment, whyUnknown(result)),
                          Log::Severity::error);
        return;
    }
    if (!result.isSuccess()) {
        Log::shared().log(QStringLiteral("*** Direct payment failed after its flow ended: %1 (%2)")
                              .arg(payment, Log::oneLine(result.error().description(), 500)),
                          Log::Severity::warning);
        return;
    }
    const Transaction& transaction = result.value();
    const bool paid = Transaction::payment(transaction.status) == Transaction::Payment::paid;
    Log::shared().log(QStringLiteral("*** Direct payment answered after its flow ended: %1, %2 (status %3)")
                          .arg(payment, paid ? QStringLiteral("paid") : QStringLiteral("not paid"),
                               Transaction::rawValue(transaction.status)),
                      Log::Severity::info);
}

} // namespace

// std::to_chars writes the shortest form that reads back to the same value. Whole numbers get
// ".0": 2 becomes "2.0", 0.5 stays "0.5", and exponent forms such as "1e+20" and non-finite values
// are left as written.
QString secondsText(double seconds) {
    char buffer[64];
    const auto result = std::to_chars(buffer, buffer + sizeof(buffer), seconds);
    QString text = QString::fromLatin1(buffer, static_cast<qsizetype>(result.ptr - buffer));
    if (std::isfinite(seconds) && !text.contains(QLatin1Char('.')) && !text.contains(QLatin1Char('e'))) {
        text += QStringLiteral(".0");
    }
    return text;
}

TapToPayEffect login(const Environment& environment, LoginReason reason) {
    return TapToPayEffect::task([api = environment.api, reason](Sender<Action> send) -> QCoro::Task<> {
        auto result = co_await api.login(reason, LoginEntryPoint::tapToPay, send.lifetime);
        send(Actions::ReceiveLoginPreDelay{std::move(result)});
    });
}

TapToPayEffect delayLoginResult(const Environment& environment, double minimum, double remaining, LoginResponse login) {
    // The login is moved into the lambda and copied into the action when it is built.
    return delayed(environment, minimum, remaining,
                   [login = std::move(login)] { return Action(Actions::ReceiveLoginPostDelay{login}); });
}

// Waits for `after`, bounded by the flow's lifetime, then logs in again with the polling reason.
TapToPayEffect pollLogin(const Environment& environment, std::chrono::milliseconds after) {
    return TapToPayEffect::task([clock = environment.clock, after](Sender<Action> send) -> QCoro::Task<> {
        co_await clock->sleep(after, send.lifetime);
        send(Actions::PerformLogin{LoginReason::polling});
    });
}

TapToPayEffect fetchStatus(const Environment& environment) {
    return TapToPayEffect::task([api = environment.api](Sender<Action> send) -> QCoro::Task<> {
        // Requests are named locals: temporaries inside a co_await expression are not safe with GCC 12.
        Resource resource = Resource::status();
        auto result = co_await api.request<Status>(std::move(resource), send.lifetime);
        send(Actions::ReceiveStatus{std::move(result)});
    });
}

// Not a task: the action is sent back as the next step.
TapToPayEffect setupProcessor() { return TapToPayEffect::send(Actions::SetupProcessor{}); }

TapToPayEffect setupTriPOS(const Environment& environment, WorldPayCredentials credentials,
                           ProcessorTerminal terminal) {
    return TapToPayEffect::task([triPOS = environment.triPOS, credentials = std::move(credentials),
                                 terminal = std::move(terminal)](Sender<Action> send) -> QCoro::Task<> {
        // The setup result comes back as ReceiveProcessor, whether it succeeded or failed.
        auto result = co_await triPOS.start(credentials, terminal);
        send(Actions::ReceiveProcessor{std::move(result)});
    });
}

TapToPayEffect setupFiserv(const Environment& environment, FiServCredentials credentials, ProcessorTerminal terminal) {
    return TapToPayEffect::task([fiserv = environment.fiserv, credentials = std::move(credentials),
                                 terminal = std::move(terminal)](Sender<Action> send) -> QCoro::Task<> {
        auto result = co_await fiserv.setup(credentials, terminal);
        send(Actions::ReceiveProcessor{std::move(result)});
    });
}

TapToPayEffect prepareReader(const Environment& environment) {
    return TapToPayEffect::task(
        [session = environment.paymentSession, defaults = environment.defaults](Sender<Action> send) -> QCoro::Task<> {
            // Every event goes to the reducer. A ready event also sends ReaderReady, or
            // FirstTimeReaderReady when the merchant was never onboarded. The loop ends when next
            // yields nothing.
            auto stream = session.preparationEvents();
            for (;;) {
                // Ends with the flow: the stream then goes with this frame and the reader stops.
                auto next = stream.next(send.lifetime);
                auto event = co_await next;
                if (!event) break;
                send(Actions::ReceiveTapToPayPreparationEvent{*event});
                if (event->kind() == PreparationEvent::Case::ready) {
                    if (defaults.isPreviouslyOnboarded()) {
                        send(Actions::ReaderReady{});
                    } else {
                        send(Actions::FirstTimeReaderReady{});
                    }
                }
            }
        });
}

TapToPayEffect prepareFiservReader(const Environment& environment) {
    return TapToPayEffect::task(
        [fiserv = environment.fiserv, defaults = environment.defaults](Sender<Action> send) -> QCoro::Task<> {
            // This path sends no progress events, only the same ready choice once preparation
            // returns.
            co_await fiserv.prepareTapToPay();
            if (defaults.isPreviouslyOnboarded()) {
                send(Actions::ReaderReady{});
            } else {
                send(Actions::FirstTimeReaderReady{});
            }
        });
}

// The pause is bounded by the flow's lifetime, like the other sleeps.
TapToPayEffect firstTimeReaderReady(const Environment& environment) {
    return TapToPayEffect::task([clock = environment.clock](Sender<Action> send) -> QCoro::Task<> {
        co_await clock->sleep(kFirstTimeReaderPause, send.lifetime);
        send(Actions::ReaderReady{});
    });
}

TapToPayEffect delayLoadingFinished(const Environment& environment, double minimum, double remaining) {
    return delayed(environment, minimum, remaining, [] { return Action(Actions::LoadingFinished{}); });
}

TapToPayEffect tapToPaySale(const Environment& environment, TransactionSetup setup, ProcessorCredentials credential,
                            QList<ProcessorSale> keptSales) {
    // Steps run in order: sync the kept sales, create the backend transaction, mark the charge
    // sent, read the card through Fiserv or triPOS, and mark it answered. Then the sale goes to
    // the reducer, or is settled here once the flow is over.
    return TapToPayEffect::task([api = environment.api, recorder = environment.saleRecorder,
                                 fiserv = environment.fiserv, triPOS = environment.triPOS, setup = std::move(setup),
                                 credential = std::move(credential),
                                 keptSales = std::move(keptSales)](Sender<Action> send) -> QCoro::Task<> {
        co_await syncKeptSales(recorder, api, keptSales, send);
        // A flow closed while its kept sales were recorded starts no new charge.
        if (flowIsOver(send, *recorder)) co_return;
        const CreateTransactionRequest request{setup.amount, setup.tipAmount, setup.salesTaxAmount,
                                               Transaction::TransactionType::sale};
        Resource resource = Resource::createTransaction(request);
        // A failed creation goes to the reducer as a failed sale before any card is read.
        auto created = co_await api.requestStrictly<CreateTransactionResponse>(std::move(resource));
        if (!created.isSuccess()) {
            send(Actions::PerformSaleComplete{Result<ProcessorSale, APIError>::failure(created.error())});
            co_return;
        }
        if (flowIsOver(send, *recorder)) co_return;
        const auto& transaction = created.value();
        const auto waiting =
            recorder->chargeSent(QStringLiteral("Sale"),
                                 QStringLiteral("uuid %1, amount %2")
                                     .arg(ModelReading::canonicalUuid(transaction.uuid), setup.amount.toString(2)),
                                 transaction.uuid);
        Result<ProcessorSale, APIError> sale = Result<ProcessorSale, APIError>::failure(APIError::noCredentials());
        // The credential kind chooses the reader, as in setup.
        if (credential.fiservCredentials()) {
            sale = co_await fiserv.performSale(setup.amount, transaction.ticketNumber, transaction.referenceNumber,
                                               transaction.uuid);
        } else {
            // The reader may still approve after its time-out left the outcome unknown: that
            // approval is recorded by itself, with no flow waiting for it.
            auto lateApproval = [recorder, api](ProcessorSale approved) {
                SaleRecorder::recordLateApproval(recorder, api, std::move(approved));
            };
            sale = co_await triPOS.performSale(setup.amount, transaction.ticketNumber, transaction.referenceNumber,
                                               transaction.uuid, std::move(lateApproval));
        }
        // Marked answered before the flow check, so the recorder stops waiting whichever way the
        // result is handled.
        recorder->chargeAnswered(waiting);
        if (flowIsOver(send, *recorder)) {
            // The flow closed or is gone while the card was read: an approval is recorded from
            // here, and one line names the sale with its outcome.
            co_await SaleRecorder::settleLate(recorder, api, transaction.uuid, std::move(sale));
            co_return;
        }
        send(Actions::PerformSaleComplete{std::move(sale)});
    });
}

TapToPayEffect syncSale(const Environment& environment, Result<ProcessorSale, APIError> result) {
    return TapToPayEffect::task([api = environment.api, recorder = environment.saleRecorder,
                                 result = std::move(result)](Sender<Action> send) -> QCoro::Task<> {
        // A failed sale has nothing to record and goes straight to TransactionComplete as a
        // failure.
        if (!result.isSuccess()) {
            send(Actions::TransactionComplete{Result<Transaction, APIError>::failure(result.error())});
            co_return;
        }
        auto synced = co_await SaleRecorder::sync(recorder, api, result.value(), send.lifetime);
        // When the sync yields nothing, no TransactionComplete is sent.
        if (synced) send(Actions::TransactionComplete{std::move(*synced)});
    });
}

TapToPayEffect directPayment(const Environment& environment, CreateDirectPaymentTransactionRequest request,
                             QList<ProcessorSale> keptSales, QString named) {
    return TapToPayEffect::task([api = environment.api, recorder = environment.saleRecorder, clock = environment.clock,
                                 request = std::move(request), keptSales = std::move(keptSales),
                                 named = std::move(named)](Sender<Action> send) -> QCoro::Task<> {
        co_await syncKeptSales(recorder, api, keptSales, send);
        if (flowIsOver(send, *recorder)) co_return;
        Log::print(QStringLiteral("*** Creating direct payment request..."));
        // The name gets the send time, so the log lines before and after the answer can be
        // matched.
        const QString sent = named + QStringLiteral(", sent ") + Log::formatDate(clock->now());
        const auto waiting = recorder->chargeSent(QStringLiteral("Direct payment"), sent);
        Resource resource = Resource::createDirectPaymentTransaction(request);
        // Sent without the flow's lifetime, so a closing flow does not cut off a payment the
        // backend may already be taking.
        const auto raw = co_await api.send(std::move(resource), nullptr);
        // The returned flag tells whether the application's quit already named this charge, so
        // logKeyedAnswerAfterTheFlow does not name it twice.
        const bool namedAtQuit = recorder->chargeAnswered(waiting);
        auto result =
            raw.isSuccess() ? ChargeAnswer::read(raw.value()) : Result<Transaction, APIError>::failure(raw.error());
        const QString payment = keyedPayment(sent, answeredUuid(raw, result));
        if (flowIsOver(send, *recorder)) {
            logKeyedAnswerAfterTheFlow(result, payment, namedAtQuit);
            co_return;
        }
        // An unknown outcome is logged with the payment's name before the reducer gets the result.
        if (isOutcomeUnknown(result)) logKeyedOutcomeUnknown(result, payment);
        send(Actions::TransactionComplete{std::move(result)});
    });
}

TapToPayEffect fetchTransactions(const Environment& environment) {
    return TapToPayEffect::task([api = environment.api](Sender<Action> send) -> QCoro::Task<> {
        Resource resource = Resource::transactions();
        auto result = co_await api.request<QList<Transaction>>(std::move(resource), send.lifetime);
        send(Actions::ReceiveTransactionsResponse{std::move(result)});
    });
}

// The updater calls back later with ReceiveSettingsUpdate; this task ends as soon as the update is
// submitted.
TapToPayEffect updateSettings(const Environment& environment, LoginSettings settings) {
    return TapToPayEffect::task([updater = environment.settingsUpdater, api = environment.api,
                                 settings = std::move(settings)](Sender<Action> send) -> QCoro::Task<> {
        updater->submit(api, settings, [send](Result<Nothing, APIError> result) {
            send(Actions::ReceiveSettingsUpdate{std::move(result)});
        });
        co_return;
    });
}

TapToPayEffect setPreviouslyLaunched(const Environment& environment) {
    return TapToPayEffect::fireAndForget([defaults = environment.defaults] { defaults.setPreviouslyLaunched(true); });
}

TapToPayEffect setPreviouslyOnboarded(const Environment& environment) {
    return TapToPayEffect::fireAndForget([defaults = environment.defaults] { defaults.setPreviouslyOnboarded(true); });
}

TapToPayEffect setHasShownTipsAlert(const Environment& environment) {
    return TapToPayEffect::fireAndForget([defaults = environment.defaults] { defaults.setHasShownTipsAlert(true); });
}

TapToPayEffect identify(const Environment& environment, const Status::Enabled& enabled) {
    // The id, mode and email are taken when the effect is built, not when it runs.
    return TapToPayEffect::fireAndForget([analytics = environment.analytics, id = QString::number(enabled.user.id),
                                          mode = environment.api.mode(),
                                          email = enabled.user.emailAddress] { analytics.identify(id, mode, email); });
}

TapToPayEffect track(const Environment& environment, AnalyticsEvent event) {
    return TapToPayEffect::fireAndForget(
        [analytics = environment.analytics, event = std::move(event)] { analytics.track(event); });
}

// Trims the path the same way as Parts::trackInternalError before tracking.
TapToPayEffect trackInternalError(const Environment& environment, AnalyticsError error, const char* file, int line) {
    QString path = QString::fromUtf8(file);
    if (const auto at = path.lastIndexOf(QStringLiteral("Sources/")); at >= 0) path = path.mid(at);
    return track(environment, AnalyticsEvents::InternalError{std::move(error), path, line});
}

TapToPayEffect startTokenRefresh(const Environment& environment) {
    // One refresh loop per flow: a later start replaces the running one; closing or the flow's end stops it.
    auto refreshes =
        TapToPayEffect::task([api = environment.api, clock = environment.clock](Sender<Action> send) -> QCoro::Task<> {
            // Without a lifetime the loop never starts. After each 300-second sleep, a flow that
            // has ended stops it before another refresh.
            if (!send.lifetime) co_return;
            for (;;) {
                co_await clock->sleep(std::chrono::seconds(300), send.lifetime);
                if (send.lifetime->hasEnded()) co_return;
                refreshToken(api);
            }
        });
    auto foreground = TapToPayEffect::fireAndForget([api = environment.api] { api.refreshOnForeground(); });
    // The loop is registered under tokenRefreshID, which close cancels. The foreground refresh
    // hook is installed alongside it.
    return TapToPayEffect::merge({refreshes.cancellable(tokenRefreshID(), true), std::move(foreground)});
}

TapToPayEffect close(const Environment& environment, DismissalReason reason, QList<ProcessorSale> keptSales) {
    // Refreshes are cancelled first, then the teardown runs. Dismissal is its last step.
    auto tearDown = TapToPayEffect::fireAndForget(
        [triPOS = environment.triPOS, fiserv = environment.fiserv, dismiss = environment.dismiss, reason,
         api = environment.api, recorder = environment.saleRecorder, keptSales = std::move(keptSales)] {
            // Started first: the syncs hold only the client and outlive the flow.
            SaleRecorder::close(recorder, api, keptSales);
            triPOS.deinitialize();
            fiserv.removeNotificationObservers();
            if (dismiss) dismiss(reason);
        });
    return TapToPayEffect::merge({TapToPayEffect::cancel(tokenRefreshID()), std::move(tearDown)});
}

TapToPayEffect openURL(const Environment& environment, QUrl url) {
    return TapToPayEffect::fireAndForget([open = environment.openURL, url = std::move(url)] {
        if (open) open(url);
    });
}

TapToPayEffect log(QString line, Log::Severity severity) {
    return TapToPayEffect::fireAndForget([line = std::move(line), severity] { Log::shared().log(line, severity); });
}

// Each line goes through Log::print in order, unlike log, which writes one line with a severity.
TapToPayEffect print(QStringList lines) {
    return TapToPayEffect::fireAndForget([lines = std::move(lines)] {
        for (const auto& line : lines) Log::print(line);
    });
}

namespace {

// The login is sent with no lifetime, so it is not tied to any flow.
QCoro::Task<> refresh(BackendClient api) {
    Log::shared().log(QStringLiteral("Refreshing token via timer"));
    // The result is dropped: only the client's bearer token changes.
    co_await api.login(LoginReason::timer, LoginEntryPoint::tapToPay, nullptr);
}

} // namespace

// Starts the refresh coroutine and does not wait for it. The refresh timer and the refresh loop
// both call this.
void refreshToken(const BackendClient& api) { refresh(api); }

} // namespace QM::Architecture::TapToPay::Effects
