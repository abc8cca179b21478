#pragma once

#include <memory>
#include <optional>

#include <QFlags>
#include <QObject>
#include <QString>

#include "Platform/CallObserver/CallObserver.h"
#include "Platform/ReaderSDK/VTPDelegate.h"
#include "Processors/Namespace.h"

namespace QM::Processors {

// The device problems that block a card payment, published on every change:
// no usable network, a phone call in progress, the card reader disconnected.
// Problems are written on the main thread only.
class DeviceStatus : public QObject, public ReaderSDK::VTPDelegate {
    Q_OBJECT
public:
    enum class DeviceProblem { noConnection = 1, readerDisconnected = 2, ongoingCall = 4 };
    Q_DECLARE_FLAGS(DeviceProblems, DeviceProblem)

    // A network reading: Wi-Fi (or any other non-cellular link) and cellular are usable.
    enum class Connection { wifi, cellular, unavailable, none };

    // The process-wide instance, made on first use on the main thread.
    static DeviceStatus& shared();

    // Follows the given call observer, and the system's reachability when asked to.
    explicit DeviceStatus(std::shared_ptr<CallObserver> callObserver, bool followReachability = true,
                          QObject* parent = nullptr);
    ~DeviceStatus() override;

    DeviceProblems problems() const { return problems_; }
    CallObserver& callObserver() const { return *callObserver_; }
    bool hasReachability() const { return followsReachability_; }

    // Reader callbacks; any thread.
    void deviceDidConnect(const std::optional<QString>& description, const std::optional<QString>& model,
                          const std::optional<QString>& serialNumber) override;
    void deviceDidDisconnect() override;
    void deviceDidError(const std::optional<ReaderSDK::VTPError>& error) override;

    void callChanged(const Call& call);
    void reachabilityChanged(Connection connection);

    static QString text(Connection connection);

signals:
    void problemsWillChange();
    void problemsChanged(QM::Processors::DeviceStatus::DeviceProblems problems);

private:
    void setProblems(DeviceProblems problems);
    void readReachability();

    DeviceProblems problems_;
    std::shared_ptr<CallObserver> callObserver_;
    bool followsReachability_ = false;
};

Q_DECLARE_OPERATORS_FOR_FLAGS(DeviceStatus::DeviceProblems)

} // namespace QM::Processors
