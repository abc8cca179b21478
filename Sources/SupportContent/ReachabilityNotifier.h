#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

#include <QObject>
#include <QString>
#include <QTimer>

#include <Quillmark/Result.h>

#include "SupportContent/Namespace.h"

class QTcpSocket;

namespace QM::SupportContent {

// Watches whether one host can be reached, by opening a connection to it (port 443
// unless the name says "host:port"): reports once soon after the start, then at
// every change, on the main thread. Stops when stopped or destroyed.
class ReachabilityNotifier : public QObject {
    Q_OBJECT
public:
    using Callback = std::function<void(bool reachable)>;

    // Fails for a name that is not a host name (empty, a scheme, a path, white space).
    static Result<std::unique_ptr<ReachabilityNotifier>, QString> make(const QString& domain);
    ~ReachabilityNotifier() override;

    Result<Nothing, QString> start(Callback onChange);
    void stop();

    QString host() const { return host_; }
    quint16 port() const { return port_; }

private:
    ReachabilityNotifier(QString host, quint16 port);
    void probe();
    void finishProbe(bool reachable);
    void dropSocket();

    QString host_;
    quint16 port_;
    Callback onChange_;
    std::optional<bool> last_;
    QTimer interval_;
    QTimer probeTimeout_;
    QTcpSocket* socket_ = nullptr;
    bool running_ = false;
};

} // namespace QM::SupportContent
