#pragma once

#include <QList>
#include <QObject>
#include <QUuid>

#include "Platform/Namespace.h"

namespace QM::Platform {

// One phone call as the call observer sees it.
struct Call {
    QUuid uuid;
    bool isOutgoing = false;
    bool hasConnected = false;
    bool hasEnded = false;

    friend bool operator==(const Call&, const Call&) = default;
};

// The phone's call observer. This build has no telephony, so calls are
// reported through `update` (tests and hosts switch it); with none reported
// there is never a call in progress.
class CallObserver : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    // Current calls; an ended call is reported once and then dropped.
    QList<Call> calls() const { return calls_; }

    // Records the call's new state and reports the change.
    void update(const Call& call);

signals:
    void callChanged(const QM::Platform::Call& call);

private:
    QList<Call> calls_;
};

} // namespace QM::Platform
