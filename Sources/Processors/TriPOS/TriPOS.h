#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

#include <QList>
#include <QString>
#include <QUrl>
#include <QUuid>

#include <qcoro/qcorotask.h>

#include <Quillmark/Mode.h>

#include "API/APIError.h"
#include "API/Models/Status.h"
#include "API/Models/WorldPayCredentials.h"
#include "API/Processor/ProcessorSale.h"
#include "Core/Decimal.h"
#include <Quillmark/Result.h>
#include "Processors/Namespace.h"
#include "ProximityReader/Reporting/ProcessorAnalytics.h"

namespace QM::Core {
class Clock;
} // namespace QM::Core

namespace QM::Platform::ReaderSDK {
class TriPOSMobileSDK;
class VTPConfiguration;
class VTPDelegate;
} // namespace QM::Platform::ReaderSDK

namespace QM::Processors {

class ReaderSDKLibrary;

// The back end of the external card reader: drives the outside reader SDK,
// which is loaded at run time and may be absent. Main thread only; the SDK's
// callbacks are brought back to it.
class TriPOS {
public:
    struct Options {
        // The SDK library to load; empty means the "readerSDKLibrary" setting, then the default name.
        QString libraryPath;
        // Null means the system clock.
        std::shared_ptr<Clock> clock;
        // How long `start` waits for the reader; unset means the "readerStartTimeoutSeconds" setting (60 s).
        std::optional<std::chrono::milliseconds> startTimeout;
        // How long a sale waits for the reader's answer; unset means the reader_sale_timeout_seconds setting.
        std::optional<std::chrono::milliseconds> saleTimeout;
        // Where reader connects and disconnects go; unset means the shared device status.
        std::function<void(std::optional<QString> description)> deviceDidConnect;
        std::function<void()> deviceDidDisconnect;
    };

    // Loads the SDK library and configures the SDK for the mode.
    explicit TriPOS(const Mode& mode, ProcessorAnalytics analytics = {}, Options options = {});
    ~TriPOS();

    TriPOS(const TriPOS&) = delete;
    TriPOS& operator=(const TriPOS&) = delete;

    void setAnalytics(ProcessorAnalytics analytics) { analytics_ = std::move(analytics); }

    // Whether the SDK library was found; when not, every operation fails and says why.
    bool isSDKAvailable() const;
    QString sdkUnavailableReason() const;

    // Initialises the SDK with the merchant's account and waits until the reader
    // connects, fails, or the start time-out passes.
    QCoro::Task<Result<Nothing, APIError>> start(std::optional<WorldPayCredentials> merchantCredentials,
                                                 ProcessorTerminal terminal);
    using LateApproval = std::function<void(ProcessorSale)>;
    // Runs one sale; a reader that has not answered when the sale time-out passes leaves the
    // outcome unknown (it may still have charged the card). Its first answer after that is logged
    // with the sale's uuid, and an approval goes to `lateApproval` to be recorded.
    QCoro::Task<Result<ProcessorSale, APIError>> performSale(Decimal amount, QString ticketNumber,
                                                             QString referenceNumber, QUuid uuid,
                                                             LateApproval lateApproval = {});
    // Removes the device-status delegate and shuts the SDK down; failures are only logged and reported.
    void deinitialize();

    // The SDK's log files, oldest first.
    static QList<QUrl> logFileURLs();

private:
    class DeviceStatusDelegate;
    class Initializer;

    void reportUnavailable() const;
    ReaderSDK::TriPOSMobileSDK* sdk() const;

    bool isRelease_;
    ProcessorAnalytics analytics_;
    std::shared_ptr<Clock> clock_;
    std::chrono::milliseconds startTimeout_;
    std::chrono::milliseconds saleTimeout_;
    std::shared_ptr<ReaderSDKLibrary> library_;
    std::unique_ptr<ReaderSDK::VTPConfiguration> configuration_;
    std::shared_ptr<ReaderSDK::VTPDelegate> deviceStatusDelegate_;
};

} // namespace QM::Processors
