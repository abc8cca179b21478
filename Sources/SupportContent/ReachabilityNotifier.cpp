/*
 * Checks a host by timed TCP connection attempts. make parses "host" or "host:port", and start
 * runs a repeating timer whose ticks open one socket at a time. Each connect, error or timeout
 * ends that attempt, and a report goes out only when the result differs from the last one.
 */
#include "SupportContent/ReachabilityNotifier.h"

#include <QRegularExpression>
#include <QTcpSocket>

#include "Core/Log.h"
#include "Core/SettingsTable.h"
#include "SupportContent/Namespace.h"

namespace QM::SupportContent {

Result<std::unique_ptr<ReachabilityNotifier>, QString> ReachabilityNotifier::make(const QString& domain) {
    using R = Result<std::unique_ptr<ReachabilityNotifier>, QString>;
    static const QRegularExpression hostPattern(
        QStringLiteral(R"(^([A-Za-z0-9](?:[A-Za-z0-9.\-_]*[A-Za-z0-9])?)(?::(\d{1,5}))?$)"));
    const auto match = hostPattern.match(domain);
    if (!match.hasMatch()) return R::failure(QStringLiteral("Not a host name: %1").arg(Log::outside(domain)));
    quint16 port = 443;
    if (match.hasCaptured(2)) {
        const uint value = match.captured(2).toUInt();
        // Up to five digits can still fall outside the port range, so "0" and "99999" are rejected
        // here.
        if (value == 0 || value > 65535)
            return R::failure(QStringLiteral("Not a port: %1").arg(Log::outside(match.captured(2))));
        port = quint16(value);
    }
    return R::success(std::unique_ptr<ReachabilityNotifier>(new ReachabilityNotifier(match.captured(1), port)));
}

ReachabilityNotifier::ReachabilityNotifier(QString host, quint16 port) : host_(std::move(host)), port_(port) {
    interval_.setInterval(SettingsTable::reachabilityIntervalMs.value());
    connect(&interval_, &QTimer::timeout, this, &ReachabilityNotifier::probe);
    probeTimeout_.setSingleShot(true);
    probeTimeout_.setInterval(SettingsTable::reachabilityTimeoutMs.value());
    connect(&probeTimeout_, &QTimer::timeout, this, [this] { finishProbe(false); });
}

ReachabilityNotifier::~ReachabilityNotifier() { stop(); }

Result<Nothing, QString> ReachabilityNotifier::start(Callback onChange) {
    onChange_ = std::move(onChange);
    running_ = true;
    // Clearing the last result makes the first probe after a start always report, and probing at
    // once avoids waiting a full interval.
    last_.reset();
    interval_.start();
    probe();
    return Result<Nothing, QString>::success({});
}

void ReachabilityNotifier::stop() {
    running_ = false;
    onChange_ = nullptr;
    interval_.stop();
    probeTimeout_.stop();
    dropSocket();
}

void ReachabilityNotifier::dropSocket() {
    if (!socket_) return;
    // Disconnecting first keeps any signal the socket emits while aborting from reentering
    // finishProbe. deleteLater is used because this can run inside one of the socket's own
    // signals.
    socket_->disconnect(this);
    socket_->abort();
    socket_->deleteLater();
    socket_ = nullptr;
}

void ReachabilityNotifier::probe() {
    // A tick that comes while an attempt is still open does nothing, so at most one connection is
    // in flight.
    if (!running_ || socket_) return;
    socket_ = new QTcpSocket(this);
    connect(socket_, &QTcpSocket::connected, this, [this] { finishProbe(true); });
    connect(socket_, &QTcpSocket::errorOccurred, this, [this] { finishProbe(false); });
    probeTimeout_.start();
    socket_->connectToHost(host_, port_);
}

void ReachabilityNotifier::finishProbe(bool reachable) {
    probeTimeout_.stop();
    dropSocket();
    if (!running_ || (last_ && *last_ == reachable)) return;
    last_ = reachable;
    if (onChange_) onChange_(reachable);
}

} // namespace QM::SupportContent
