/*
 * Reports a call to a client the environment was never given, through one process-wide handler, or
 * to the log when none is set.
 */
#include "Core/Unimplemented.h"

#include "Core/Log.h"
#include "Core/Namespace.h"

namespace QM::Core {

namespace {

Unimplemented::Handler& handler() {
    static Unimplemented::Handler current;
    return current;
}

} // namespace

QString Unimplemented::message(const QString& endpoint) {
    return QStringLiteral("%1 was called, but the environment was never given it").arg(endpoint);
}

void Unimplemented::report(const QString& endpoint) {
    const QString text = message(endpoint);
    // An empty handler, the default, falls back to the log.
    if (handler()) {
        handler()(text);
        return;
    }
    Log::print(text);
}

void Unimplemented::setHandler(Handler handler_) { handler() = std::move(handler_); }

} // namespace QM::Core
