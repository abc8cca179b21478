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
// null afterwards. An object deleted earlier by its owner is skipped. A host's std::exit()
// releases them too, after the routines below.
void releaseBeforeApplicationExit(QObject* object);

// Runs `routine` when the process ends on the application's thread with the application still
// standing (a host's std::exit(), or a main that returns with the application left alive): first
// thing in the process's end, before that thread's own storage, the exit handlers and the static
// objects of Qt and the web engine go; the last added first. Called on the application's thread;
// elsewhere, or without an application, it does nothing. Another thread's std::exit() runs none
// of this: the application's objects are not that thread's to end.
// Each routine may run twice: once, and again after the kit's network managers are released.
void runAtProcessEnd(void (*routine)());

// Whether the process is ending on the application's thread and the routines above have begun:
// from then on nothing of the kit's calls the host's code, which may open a loop of its own or
// use what is going.
bool processEnding();

} // namespace QM::Platform
