#pragma once

#include <functional>

#include <QString>

#include "Core/Namespace.h"

namespace QM::Core {

// A call to a client that the environment was never given: a dependency a test forgot. It is
// reported by the client's name, then answered with an empty value or a failure, so that a
// forgotten dependency never reaches the real world and never crashes the run.
class Unimplemented {
public:
    using Handler = std::function<void(const QString& message)>;

    // Reports `endpoint` ("BackendClient.send", "Clock.sleep") through the handler.
    static void report(const QString& endpoint);
    // The test harness makes every report fail the running test; by default it is a console line.
    static void setHandler(Handler handler);
    static QString message(const QString& endpoint);
};

} // namespace QM::Core
