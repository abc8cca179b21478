/*
 * Keeps one set of flags for the problems that block a card payment and republishes it on every
 * change. Call changes arrive through the call observer's signal and network readings through Qt's
 * network information backend. Reader connect and disconnect callbacks come from the reader SDK on
 * any thread and are queued onto this object's thread before they touch the flags. Every path
 * after construction ends in setProblems, which signals before and after the write.
 */
#include "Processors/Device/DeviceStatus.h"

#include <QCoreApplication>
#include <QNetworkInformation>

#include "Core/Log.h"
#include "Processors/Device/DeviceCallState.h"
#include "Processors/Namespace.h"

namespace QM::Processors {

namespace {

// Only Online counts as a usable link, and any online medium other than cellular, such as
// Ethernet, reads as wifi; Unknown becomes none and every other reachability unavailable, and both
// raise noConnection.
DeviceStatus::Connection connection(const QNetworkInformation& information) {
    switch (information.reachability()) {
    case QNetworkInformation::Reachability::Online:
        return information.transportMedium() == QNetworkInformation::TransportMedium::Cellular
                   ? DeviceStatus::Connection::cellular
                   : DeviceStatus::Connection::wifi;
    case QNetworkInformation::Reachability::Unknown: return DeviceStatus::Connection::none;
    default: return DeviceStatus::Connection::unavailable;
    }
}

bool anyOngoing(const QList<Call>& calls) {
    return std::any_of(calls.begin(), calls.end(),
                       [](const Call& call) { return deviceCallState(call) == DeviceCallState::ongoing; });
}

} // namespace

DeviceStatus& DeviceStatus::shared() {
    // Allocated and never deleted, so the instance and its call observer stay alive until the
    // process ends, with no destructor run at exit.
    static DeviceStatus* instance = new DeviceStatus(std::make_shared<CallObserver>(), true);
    return *instance;
}

DeviceStatus::DeviceStatus(std::shared_ptr<CallObserver> callObserver, bool followReachability, QObject* parent)
    : QObject(parent), callObserver_(std::move(callObserver)) {
    // Written directly, before any signal is connected, so construction emits nothing; the reader
    // flag starts clear.
    if (anyOngoing(callObserver_->calls())) problems_ |= DeviceProblem::ongoingCall;
    connect(callObserver_.get(), &CallObserver::callChanged, this, &DeviceStatus::callChanged);

    // If no backend with reachability loads, followsReachability_ stays false and only direct
    // calls to reachabilityChanged can raise noConnection.
    if (followReachability && QNetworkInformation::loadBackendByFeatures(QNetworkInformation::Feature::Reachability)) {
        if (auto* information = QNetworkInformation::instance()) {
            followsReachability_ = true;
            connect(information, &QNetworkInformation::reachabilityChanged, this, &DeviceStatus::readReachability);
            connect(information, &QNetworkInformation::transportMediumChanged, this, &DeviceStatus::readReachability);
            // The first reading, once the event loop runs; a backend that cannot
            // tell yet has made no reading.
            QMetaObject::invokeMethod(
                this,
                [this] {
                    // With this object as the context, the queued call is dropped if the object is
                    // destroyed before the event loop runs it.
                    const auto* info = QNetworkInformation::instance();
                    if (info && info->reachability() != QNetworkInformation::Reachability::Unknown) readReachability();
                },
                Qt::QueuedConnection);
        }
    }
}

DeviceStatus::~DeviceStatus() = default;

void DeviceStatus::readReachability() {
    if (const auto* information = QNetworkInformation::instance()) reachabilityChanged(connection(*information));
}

QString DeviceStatus::text(Connection connection) {
    switch (connection) {
    case Connection::wifi: return QStringLiteral("WiFi");
    case Connection::cellular: return QStringLiteral("Cellular");
    case Connection::unavailable: return QStringLiteral("No Connection");
    case Connection::none: return QStringLiteral("unavailable");
    }
    return QStringLiteral("unavailable");
}

// Any reading other than wifi or cellular sets noConnection and a usable reading clears it; the
// other flags carry over unchanged.
void DeviceStatus::reachabilityChanged(Connection connection) {
    Log::shared().log(QStringLiteral("*** Reachability changed: ") + text(connection), Log::Severity::info);
    DeviceProblems next = problems_;
    next.setFlag(DeviceProblem::noConnection, connection != Connection::wifi && connection != Connection::cellular);
    setProblems(next);
}

void DeviceStatus::callChanged(const Call& call) {
    const DeviceCallState state = deviceCallState(call);
    Log::shared().log(QStringLiteral("*** Call state changed: ") + caseName(state), Log::Severity::info);
    // All current calls count: ending one of two calls leaves the other in progress.
    DeviceProblems next = problems_;
    // The changed call's own state counts even when the observer's list does not yet show it as
    // ongoing.
    next.setFlag(DeviceProblem::ongoingCall, state == DeviceCallState::ongoing || anyOngoing(callObserver_->calls()));
    setProblems(next);
}

void DeviceStatus::deviceDidConnect(const std::optional<QString>& description, const std::optional<QString>&,
                                    const std::optional<QString>&) {
    // Only the description is logged, wrapped by Log::outside; the model and serial number are
    // ignored.
    const QString text =
        description ? QStringLiteral("Optional(%1)").arg(Log::outside(*description)) : QStringLiteral("nil");
    Log::shared().log(QStringLiteral("*** triPOS deviceDidConnect: ") + text, Log::Severity::info);
    // Queued so the flag write runs on this object's thread, whatever thread the SDK called from.
    QMetaObject::invokeMethod(
        this, [this] { setProblems(problems_ & ~DeviceProblems(DeviceProblem::readerDisconnected)); },
        Qt::QueuedConnection);
}

void DeviceStatus::deviceDidDisconnect() {
    // Names the object by its address in hex, since this callback carries no other detail.
    const QString self = QStringLiteral("<QM::DeviceStatus: 0x%1>").arg(reinterpret_cast<quintptr>(this), 0, 16);
    Log::shared().log(QStringLiteral("*** triPOS deviceDidDisconnect: ") + self, Log::Severity::info);
    QMetaObject::invokeMethod(
        this, [this] { setProblems(problems_ | DeviceProblem::readerDisconnected); }, Qt::QueuedConnection);
}

// Reader errors leave the problem flags as they are.
void DeviceStatus::deviceDidError(const std::optional<ReaderSDK::VTPError>&) {}

void DeviceStatus::setProblems(DeviceProblems problems) {
    // Both signals go out even when the new flags equal the old ones, so listeners see every
    // reading, not only real changes.
    emit problemsWillChange();
    problems_ = problems;
    emit problemsChanged(problems_);
}

} // namespace QM::Processors
