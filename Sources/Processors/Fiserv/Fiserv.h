#pragma once

#include <functional>
#include <memory>

#include <QString>
#include <QUuid>

#include <qcoro/qcorotask.h>

#include <Quillmark/Mode.h>

#include "API/APIError.h"
#include "API/Models/FiServCredentials.h"
#include "API/Models/Status.h"
#include "API/Processor/ProcessorSale.h"
#include "Core/Decimal.h"
#include <Quillmark/Result.h>
#include "Core/Subject.h"
#include "Processors/Namespace.h"
#include "ProximityReader/Reporting/ProcessorAnalytics.h"

namespace QM::Platform {
class ContactlessReader;
} // namespace QM::Platform

namespace QM::Processors {

class DeviceStatus;
class FiservTTPCardReader;
struct FiservTTPConfig;

// The Tap to Pay processor: the processor's signed REST service together with
// the phone's contactless reader. One per flow; each set-up replaces its card
// reader. Operations never fail by exception: every outcome is a result.
class Fiserv {
public:
    using ReaderFactory = std::function<std::shared_ptr<ContactlessReader>()>;

    // Application lifecycle notifications on the default notification centre.
    static const QString willEnterForegroundNotification;
    static const QString didEnterBackgroundNotification;

    explicit Fiserv(Mode mode);
    ~Fiserv();
    Fiserv(const Fiserv&) = delete;
    Fiserv& operator=(const Fiserv&) = delete;

    // Builds the configuration and a new card reader, registers the lifecycle
    // observers once, and requests a Tap to Pay token.
    QCoro::Task<Result<Nothing, APIError>> setup(FiServCredentials credentials, ProcessorTerminal terminal);
    // Links the account and prepares the reader session; failures are only logged and reported.
    QCoro::Task<> prepareTapToPay();
    // Reads a card for the amount and has the processor charge it.
    QCoro::Task<Result<ProcessorSale, APIError>> performSale(Decimal amount, QString ticketNumber,
                                                             QString referenceNumber, QUuid uuid);

    QCoro::Task<> linkAccount();
    QCoro::Task<> initializeSession();

    // Lifecycle handlers: a return to the foreground prepares the session again
    // with the last token; entering the background marks the reader disconnected.
    void performLoginFromApplicationNotification();
    void deviceDidDisconnectNotification();
    // The flow closed: stop observing the application notifications.
    void removeNotificationObservers();

    static FiservTTPConfig makeConfig(const Mode& mode, const FiServCredentials& credentials,
                                      const ProcessorTerminal& terminal);

    const Mode& mode() const { return mode_; }
    bool isBusy() const { return isBusy_; }
    bool hasToken() const { return hasToken_; }
    bool accountLinked() const { return accountLinked_; }
    bool cardReaderActive() const { return cardReaderActive_; }
    bool readyForPayments() const { return readyForPayments_; }
    bool notificationsInitialized() const { return notificationsInitialized_; }
    std::shared_ptr<FiservTTPCardReader> cardReader() const { return cardReader_; }

    void setAnalytics(ProcessorAnalytics analytics) { analytics_ = std::move(analytics); }
    // Where set-ups get their contactless reader; the phone's own by default.
    void setReaderFactory(ReaderFactory factory) { readerFactory_ = std::move(factory); }
    // The device status publisher to tell about the reader; the shared one by default.
    void setDeviceStatus(DeviceStatus* status) { deviceStatus_ = status; }

private:
    DeviceStatus& deviceStatus() const;
    void reportInternalError(const QString& localizedDescription, const QString& description, int line) const;

    std::shared_ptr<FiservTTPCardReader> cardReader_;
    Mode mode_;
    bool isBusy_ = false;
    bool hasToken_ = false;
    bool accountLinked_ = false;
    bool cardReaderActive_ = false;
    bool readyForPayments_ = false;
    bool notificationsInitialized_ = false;
    Subscription sessionReadySubscription_;
    Subscription foregroundSubscription_;
    Subscription backgroundSubscription_;
    ProcessorAnalytics analytics_;
    ReaderFactory readerFactory_;
    DeviceStatus* deviceStatus_ = nullptr;
    // Guards the foreground task against a processor that is gone.
    std::shared_ptr<Fiserv*> self_;
};

} // namespace QM::Processors
