#include "Core/Network/HostTurn.h"

#include <deque>
#include <map>
#include <utility>

#include <QCoreApplication>
#include <QNetworkAccessManager>
#include <QThread>

#include "Core/Namespace.h"

namespace QM::Core {

namespace {

struct Line {
    quint64 id = 0;
    int holding = 0;
    std::deque<HostTurn*> waiting;
    // To the manager's end; cut as the line goes, so that a long-lived manager does not gather
    // one for every line it ever had.
    QMetaObject::Connection managerEnd;
};

// Per thread, as a manager and its replies live on one; keyed by the manager and the origin,
// as Qt counts its connections. A line goes when it is empty, or with its manager.
using Key = std::pair<const QNetworkAccessManager*, QString>;
using Lines = std::map<Key, Line>;
// The application's thread keeps its lines to the process's very end: a host's std::exit() ends
// the kit after that thread's own storage has gone, and still ends the managers they belong to.
struct LinesOfThread {
    Lines* lines = new Lines;
    LinesOfThread() = default;
    LinesOfThread(const LinesOfThread&) = delete;
    LinesOfThread& operator=(const LinesOfThread&) = delete;
    ~LinesOfThread() {
        const auto* application = QCoreApplication::instance();
        if (application && application->thread() == QThread::currentThread()) return;
        delete lines;
    }
};

Lines& lines() {
    thread_local LinesOfThread perThread;
    return *perThread.lines;
}

Line* find(const Key& key, quint64 id) {
    const auto found = lines().find(key);
    return found != lines().end() && found->second.id == id ? &found->second : nullptr;
}

void dropIfEmpty(const Key& key) {
    const auto found = lines().find(key);
    if (found == lines().end() || found->second.holding != 0 || !found->second.waiting.empty()) return;
    QObject::disconnect(found->second.managerEnd);
    lines().erase(found);
}

QString originOf(const QUrl& url) {
    const QString scheme = url.scheme().toLower();
    return scheme + QLatin1String("://") + url.host().toLower() + QLatin1Char(':') +
           QString::number(url.port(scheme == QLatin1String("https") ? 443 : 80));
}

} // namespace

HostTurn::HostTurn(QNetworkAccessManager& manager, const QUrl& url, QDeadlineTimer deadline,
                   std::shared_ptr<Lifetime> lifetime)
    : manager_(manager), origin_(originOf(url)), deadline_(deadline), lifetime_(std::move(lifetime)) {
    if (!deadline_.isForever()) leastLeftMs_ = qMax(minimumLeftMs, deadline_.remainingTime() / minimumLeftFraction);
}

HostTurn::~HostTurn() {
    if (waiting_) leaveLine();
    if (!holding_) return;
    const Key key{&manager_, origin_};
    Line* line = find(key, line_);
    if (!line) return;
    // The turn goes straight to the next in line with time enough to be sent, so that no request
    // made meanwhile takes it.
    while (!line->waiting.empty()) {
        HostTurn* next = line->waiting.front();
        line->waiting.pop_front();
        if (next->hasTimeToBeSent()) {
            next->grant();
            return;
        }
        next->passOver();
    }
    --line->holding;
    dropIfEmpty(key);
}

bool HostTurn::tryTake() {
    const Key key{&manager_, origin_};
    auto [found, made] = lines().try_emplace(key);
    Line& line = found->second;
    if (made) {
        thread_local quint64 lastId = 0;
        line.id = ++lastId;
        // Whatever waits on a manager that goes is abandoned with it.
        line.managerEnd = QObject::connect(&manager_, &QObject::destroyed, [key, id = line.id] {
            Line* gone = find(key, id);
            if (!gone) return;
            const std::deque<HostTurn*> waiting = std::exchange(gone->waiting, {});
            lines().erase(key);
            for (HostTurn* turn : waiting) {
                turn->waiting_ = false;
                turn->end(Outcome::abandoned);
            }
        });
    }
    line_ = line.id;
    if (line.holding >= perHost || !line.waiting.empty()) return false;
    ++line.holding;
    holding_ = true;
    outcome_ = Outcome::held;
    return true;
}

void HostTurn::wait(std::coroutine_handle<> waiter) {
    waiter_ = waiter;
    waiting_ = true;
    lines()[{&manager_, origin_}].waiting.push_back(this);
    timedOut_.start(deadline_, [this] { end(Outcome::timedOut); });
    if (lifetime_) ended_ = lifetime_->onEnd([this] { end(Outcome::abandoned); });
}

bool HostTurn::hasTimeToBeSent() const { return deadline_.isForever() || deadline_.remainingTime() >= leastLeftMs_; }

void HostTurn::grant() {
    // Taken off the line by the one that gave it.
    waiting_ = false;
    holding_ = true;
    end(Outcome::held);
}

void HostTurn::passOver() {
    // A turn that comes with too little of the request's time left is not taken: the request
    // would leave only to be aborted as it reached the server (whose outcome, for a charge, no
    // one would know). Taken off the line by the one that passed it over, it ends as timed out,
    // unsent, when its time is up: a time-out is never reported before it.
    waiting_ = false;
}

void HostTurn::end(Outcome outcome) {
    if (resuming_ || !waiter_) return;
    if (waiting_) leaveLine();
    outcome_ = outcome;
    timedOut_.stop();
    ended_.cancel();
    resuming_ = true;
    // On a turn of its own, never inside the call that ended the wait.
    QMetaObject::invokeMethod(
        &turn_, [this] { resume(); }, Qt::QueuedConnection);
}

void HostTurn::resume() {
    resuming_ = false;
    // A turn granted is held in its line until this resumes; a line gone meanwhile went with its
    // manager, through which nothing may be sent any more.
    if (outcome_ == Outcome::held && !find({&manager_, origin_}, line_)) outcome_ = Outcome::abandoned;
    if (const auto waiter = std::exchange(waiter_, nullptr)) waiter.resume();
}

void HostTurn::leaveLine() {
    waiting_ = false;
    const Key key{&manager_, origin_};
    if (Line* line = find(key, line_)) {
        std::erase(line->waiting, this);
        dropIfEmpty(key);
    }
}

} // namespace QM::Core
