/*
 * Simulates the reader SDK instance. Each VTP call records its input and copies the current script
 * under the mutex, then either answers at once or schedules delegate and handler callbacks on the
 * SDK's own thread after the script's delay. The ReaderSimulator side lets tests change the
 * script, raise device events, release a held sale and read counts. Callbacks run without the
 * mutex held, over a copied delegate list, so they may call back into this object.
 */
#include "Platform/ReaderSDK/SimulatedVTP.h"

#include <algorithm>
#include <atomic>
#include <utility>

#include "Platform/Namespace.h"

namespace QM::Platform::ReaderSDK {

namespace {

const QString errorDomain = QStringLiteral("ReaderSDK");
const QString deviceDescription = QStringLiteral("Simulated card reader");
const QString deviceModel = QStringLiteral("SR-100");
const QString deviceSerial = QStringLiteral("SR100-000001");
const QString simulatedCardMask = QStringLiteral("************0119");

// One counter serves the whole process and reset leaves it alone: the first id is "100001", the
// next "100002".
QString nextTransactionID() {
    static std::atomic<int> counter{0};
    return QStringLiteral("%1").arg(100000 + ++counter);
}

} // namespace

SimulatedVTP::SimulatedVTP() = default;
SimulatedVTP::~SimulatedVTP() = default;

// Codes used in this file: 1 refused initialisation, 2 incomplete account, 3 device error, 4 no
// reader, 5 host unreachable, 6 disconnect during a sale, 7 refused shutdown.
VTPError SimulatedVTP::makeError(int code, const QString& text) { return VTPError{errorDomain, code, text}; }

void SimulatedVTP::addDelegate(std::shared_ptr<VTPDelegate> delegate) {
    // A null delegate is ignored, and the same pointer added twice is stored once, so it gets one
    // callback per event.
    if (!delegate) return;
    std::lock_guard lock(mutex_);
    if (std::find(delegates_.begin(), delegates_.end(), delegate) == delegates_.end())
        delegates_.push_back(std::move(delegate));
}

void SimulatedVTP::removeDelegate(const VTPDelegate* delegate) {
    std::lock_guard lock(mutex_);
    // Matches by address; removing a delegate that is not registered does nothing.
    std::erase_if(delegates_, [delegate](const auto& registered) { return registered.get() == delegate; });
}

std::vector<std::shared_ptr<VTPDelegate>> SimulatedVTP::delegates() const {
    std::lock_guard lock(mutex_);
    // Returns a copy, so callers iterate without the lock. Each copied shared_ptr keeps its
    // delegate alive through the call, even if the delegate is removed meanwhile.
    return delegates_;
}

bool SimulatedVTP::initializeWithConfiguration(const VTPConfiguration& configuration, VTPError* error) {
    ReaderScript script;
    {
        std::lock_guard lock(mutex_);
        // Counted and recorded even when initialisation is refused below.
        ++initializeCount_;
        lastConfiguration_ = configuration;
        // A copy, so a later setScript does not change how this initialisation turns out.
        script = script_;
    }
    const auto& host = configuration.hostConfiguration();
    // Only these four host fields are checked; applicationName, applicationVersion and values are
    // not.
    const bool hasAccount = !host.accountId.isEmpty() && !host.accountToken.isEmpty() && !host.acceptorId.isEmpty() &&
                            !host.applicationId.isEmpty();
    if (script.initialization == ReaderScript::Initialization::refuse || !hasAccount) {
        // A missing account takes precedence over the script: with an empty accountToken the error
        // is code 2 even when the script says refuse.
        const VTPError refusal = hasAccount ? makeError(1, QStringLiteral("The card reader could not be initialised."))
                                            : makeError(2, QStringLiteral("The host account is incomplete."));
        log_.write(QStringLiteral("initialize refused: ") + refusal.localizedDescription);
        if (error) *error = refusal;
        return false;
    }
    log_.write(QStringLiteral("initialize: terminal %1, mode %2")
                   .arg(configuration.deviceConfiguration().terminalId,
                        QString::number(configuration.applicationConfiguration().mode)));
    // With repeatCallbacks each delegate gets the callback twice, so two delegates receive four
    // calls.
    const int times = script.repeatCallbacks ? 2 : 1;
    switch (script.initialization) {
    case ReaderScript::Initialization::connect:
        // The delegate list is read when the callback fires, so a delegate added during the delay
        // is still notified.
        thread_.post(script.initializationDelay, [this, times] { connectDevice(times); });
        break;
    case ReaderScript::Initialization::deviceError:
        thread_.post(script.initializationDelay, [this, times] {
            log_.write(QStringLiteral("device error"));
            for (int i = 0; i < times; ++i)
                for (const auto& delegate : delegates())
                    delegate->deviceDidError(makeError(3, QStringLiteral("The card reader reported a device error.")));
        });
        break;
    case ReaderScript::Initialization::silent:
    case ReaderScript::Initialization::refuse: break;
    }
    return true;
}

void SimulatedVTP::connectDevice(int times) {
    {
        std::lock_guard lock(mutex_);
        // Set before notifying, so a sale that a delegate starts from deviceDidConnect finds the
        // reader connected.
        connected_ = true;
    }
    log_.write(QStringLiteral("device connected: ") + deviceModel);
    for (int i = 0; i < times; ++i)
        for (const auto& delegate : delegates())
            delegate->deviceDidConnect(deviceDescription, deviceModel, deviceSerial);
}

VTPSaleResponse SimulatedVTP::approvedResponse(bool withCard, bool withTransactionID) {
    VTPSaleResponse response;
    if (withCard) response.card = VTPSaleResponse::Card{simulatedCardMask};
    response.transactionStatus = VTPTransactionStatus::approved;
    VTPSaleResponse::Host host;
    // Each approved response takes a fresh id; without one, the description shows "nil".
    if (withTransactionID) host.transactionID = nextTransactionID();
    host.expressResponseCode = QStringLiteral("0");
    host.expressResponseMessage = QStringLiteral("Approved");
    response.host = host;
    response.description = QStringLiteral("VTPSaleResponse { status: approved, card: %1, transactionID: %2 }")
                               .arg(simulatedCardMask, host.transactionID.value_or(QStringLiteral("nil")));
    return response;
}

VTPSaleResponse SimulatedVTP::declinedResponse(const ReaderScript& script) const {
    VTPSaleResponse response;
    response.card = VTPSaleResponse::Card{simulatedCardMask};
    response.transactionStatus = script.declineStatus;
    VTPSaleResponse::Host host;
    host.transactionID = nextTransactionID();
    // A null code or message leaves that host field at its default, while an empty but non-null
    // one is still set.
    if (!script.declineCode.isNull()) host.expressResponseCode = script.declineCode;
    if (!script.declineMessage.isNull()) host.expressResponseMessage = script.declineMessage;
    response.host = host;
    response.description = QStringLiteral("VTPSaleResponse { status: declined, card: %1 }").arg(simulatedCardMask);
    return response;
}

void SimulatedVTP::processSaleRequest(const VTPSaleRequest& request, SaleCompletion completion,
                                      SaleErrorHandler errorHandler) {
    ReaderScript script;
    bool connected = false;
    {
        std::lock_guard lock(mutex_);
        lastSaleRequest_ = request;
        script = script_;
        // The connection is sampled now, so a disconnect between the request and its answer does
        // not change this sale's outcome.
        connected = connected_;
    }
    log_.write(QStringLiteral("sale: amount %1, reference %2").arg(request.transactionAmount, request.referenceNumber));
    // A silent sale is recorded and logged, then its handlers are dropped without being called.
    if (script.sale == ReaderScript::Sale::silent) return;
    const int times = script.repeatCallbacks ? 2 : 1;
    // The closure takes the handlers, script and connection state by value, so it can run later on
    // the SDK thread or be held.
    auto deliver = [this, times, completion = std::move(completion), errorHandler = std::move(errorHandler), script,
                    connected] {
        using Sale = ReaderScript::Sale;
        // Only a connected reader can drop. The disconnect event goes to the delegates once, even
        // with repeatCallbacks, and then the loop below reports code 6.
        if (connected && script.sale == Sale::disconnect) {
            {
                std::lock_guard lock(mutex_);
                connected_ = false;
            }
            log_.write(QStringLiteral("device disconnected during a sale"));
            for (const auto& delegate : delegates()) delegate->deviceDidDisconnect();
        }
        // The sale's last line goes before its answer: the log's folder is looked up as a line is
        // written, and one written once the caller has its answer could land where it has moved on to.
        log_.write(QStringLiteral("sale finished"));
        // With repeatCallbacks the handler runs twice; an approved sale then gets two responses
        // with different ids, such as 100003 and 100004.
        for (int i = 0; i < times; ++i) {
            // Without a connected reader, every scripted outcome becomes a code 4 error.
            if (!connected) {
                errorHandler(makeError(4, QStringLiteral("No card reader is connected.")));
                continue;
            }
            switch (script.sale) {
            case Sale::approve: completion(approvedResponse(true, true)); break;
            case Sale::decline: completion(declinedResponse(script)); break;
            case Sale::error:
                errorHandler(makeError(5, QStringLiteral("The processor host could not be reached.")));
                break;
            case Sale::errorWithoutError: errorHandler(std::nullopt); break;
            case Sale::noResponse: completion(std::nullopt); break;
            case Sale::disconnect:
                errorHandler(makeError(6, QStringLiteral("The card reader disconnected during the sale.")));
                break;
            case Sale::missingTransactionID: completion(approvedResponse(true, false)); break;
            case Sale::missingCard: completion(approvedResponse(false, true)); break;
            case Sale::silent: break;
            }
        }
    };
    if (script.holdSale) {
        std::lock_guard lock(mutex_);
        // The saleDelay is ignored here. A later held sale replaces this one, whose handlers are
        // then released without being called.
        heldSale_ = std::move(deliver);
        return;
    }
    thread_.post(script.saleDelay, std::move(deliver));
}

bool SimulatedVTP::answerHeldSale() {
    std::function<void()> deliver;
    {
        std::lock_guard lock(mutex_);
        // Taken out and cleared under the lock, so a second call returns false.
        deliver = std::exchange(heldSale_, nullptr);
    }
    if (!deliver) return false;
    // Posted with no delay, so the answer still arrives on the SDK thread, never on the caller's.
    thread_.post(std::chrono::milliseconds(0), std::move(deliver));
    return true;
}

bool SimulatedVTP::deinitialize(VTPError* error) {
    bool refuse = false;
    {
        std::lock_guard lock(mutex_);
        // Counted even when refused. A refusal leaves connected_ unchanged, and no delegate is
        // notified in either case.
        ++deinitializeCount_;
        refuse = script_.refuseDeinitialize;
        if (!refuse) connected_ = false;
    }
    if (refuse) {
        if (error) *error = makeError(7, QStringLiteral("The card reader could not be shut down."));
        log_.write(QStringLiteral("deinitialize refused"));
        return false;
    }
    log_.write(QStringLiteral("deinitialize"));
    return true;
}

void SimulatedVTP::setScript(const ReaderScript& script) {
    std::lock_guard lock(mutex_);
    // Affects only later calls; callbacks already scheduled keep the script they copied when they
    // were requested.
    script_ = script;
}

ReaderScript SimulatedVTP::script() const {
    std::lock_guard lock(mutex_);
    return script_;
}

void SimulatedVTP::simulateDisconnect() {
    // Queued behind any work already due, so it runs on the SDK thread like other device events;
    // sales already requested keep their sampled connection state.
    thread_.post(std::chrono::milliseconds(0), [this] {
        {
            std::lock_guard lock(mutex_);
            connected_ = false;
        }
        log_.write(QStringLiteral("device disconnected"));
        for (const auto& delegate : delegates()) delegate->deviceDidDisconnect();
    });
}

void SimulatedVTP::simulateConnect() {
    // Notifies each delegate once, whatever repeatCallbacks says.
    thread_.post(std::chrono::milliseconds(0), [this] { connectDevice(1); });
}

int SimulatedVTP::initializeCount() const {
    std::lock_guard lock(mutex_);
    return initializeCount_;
}

int SimulatedVTP::deinitializeCount() const {
    std::lock_guard lock(mutex_);
    return deinitializeCount_;
}

int SimulatedVTP::delegateCount() const {
    std::lock_guard lock(mutex_);
    return static_cast<int>(delegates_.size());
}

std::optional<VTPConfiguration> SimulatedVTP::lastConfiguration() const {
    std::lock_guard lock(mutex_);
    return lastConfiguration_;
}

std::optional<VTPSaleRequest> SimulatedVTP::lastSaleRequest() const {
    std::lock_guard lock(mutex_);
    return lastSaleRequest_;
}

void SimulatedVTP::reset() {
    std::lock_guard lock(mutex_);
    // Drops the SDK's references to its delegates and any held sale, whose handlers are never
    // called. Work already posted on the thread still runs, and the transaction id counter keeps
    // counting.
    script_ = ReaderScript{};
    delegates_.clear();
    connected_ = false;
    initializeCount_ = 0;
    deinitializeCount_ = 0;
    lastConfiguration_.reset();
    lastSaleRequest_.reset();
    heldSale_ = nullptr;
}

} // namespace QM::Platform::ReaderSDK
