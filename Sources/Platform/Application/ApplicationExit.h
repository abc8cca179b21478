#pragma once

#include "Platform/Namespace.h"

class QObject;

namespace QM::Platform {

// Deletes `object` just before the application object is destroyed, while the event
// machinery still stands; nothing happens when no application ever exists.
//
// For process-wide objects that own a network manager: Qt runs a manager's HTTP work on a
// thread of its own, and a manager that outlives the application leaves that thread
// dispatching events through an application being torn down, which crashes at exit.
// Deleting the manager first joins its thread; its requests still in flight are cancelled
// first, so what awaits them finishes. Holders keep a `QPointer`, which reads
// null afterwards. An object deleted earlier by its owner is skipped.
void releaseBeforeApplicationExit(QObject* object);

} // namespace QM::Platform
