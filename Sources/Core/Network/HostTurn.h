#pragma once

#include <coroutine>
#include <memory>

#include <QDeadlineTimer>
#include <QObject>
#include <QString>
#include <QUrl>

#include "Core/Lifetime.h"
#include "Core/Namespace.h"
#include "Core/Network/DeadlineAlarm.h"
#include "Core/Subject.h"

class QNetworkAccessManager;

namespace QM::Core {

// A request's turn to be handed to Qt. Qt sends no more than six requests at once to a host
// and keeps the rest in a queue of its own, out of the kit's reach: one whose time runs out
// there is still sent when a connection frees, and reaches the server as the kit reports it
// timed out. The kit's requests to one host of one manager wait here instead, as many at once
// as Qt sends, so that a request whose time or flow ends while it waits never leaves the app,
// nor one whose turn comes with too little of its time left. Awaited once
// (`co_await turn.taken()`); the turn is held until this goes, which hands it to the next in
// line.
class HostTurn {
public:
    enum class Outcome { held, timedOut, abandoned };

    static constexpr int perHost = 6;
    // The least time a request must have left to be handed to Qt after waiting: a tenth of its
    // whole time, and never less than this. With less it would reach the server only to be cut
    // off, its outcome unknown.
    static constexpr qint64 minimumLeftMs = 100;
    static constexpr int minimumLeftFraction = 10;

    // `deadline` bounds the wait (and what is left of it, the exchange); `lifetime`, when
    // given, abandons the wait as it ends, and so does the end of the manager.
    HostTurn(QNetworkAccessManager& manager, const QUrl& url, QDeadlineTimer deadline,
             std::shared_ptr<Lifetime> lifetime);
    ~HostTurn();
    HostTurn(const HostTurn&) = delete;
    HostTurn& operator=(const HostTurn&) = delete;

    struct Taken {
        HostTurn& turn;
        bool await_ready() const { return turn.tryTake(); }
        void await_suspend(std::coroutine_handle<> waiter) const { turn.wait(waiter); }
        Outcome await_resume() const { return turn.outcome_; }
    };
    Taken taken() { return Taken{*this}; }

    // Bounds the exchange once the turn is held, as it bounded the wait.
    QDeadlineTimer deadline() const { return deadline_; }

private:
    bool tryTake();
    void wait(std::coroutine_handle<> waiter);
    bool hasTimeToBeSent() const;
    void grant();
    void passOver();
    void end(Outcome outcome);
    void resume();
    void leaveLine();

    QNetworkAccessManager& manager_;
    QString origin_;
    quint64 line_ = 0; // the line it stands in or holds a turn of
    QDeadlineTimer deadline_;
    qint64 leastLeftMs_ = 0;
    std::shared_ptr<Lifetime> lifetime_;
    Outcome outcome_ = Outcome::timedOut;
    bool waiting_ = false;
    bool holding_ = false;
    bool resuming_ = false;
    std::coroutine_handle<> waiter_;
    Subscription ended_;
    DeadlineAlarm timedOut_;
    QObject turn_; // the turn of the event loop on which the waiter resumes goes with it
};

} // namespace QM::Core
