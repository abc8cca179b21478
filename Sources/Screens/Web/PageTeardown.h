#pragma once

#include "Screens/Namespace.h"

#include <memory>

class QObject;
class QWebEnginePage;

namespace QM::Screens::Web {

// Ends the kit's pages before the application ends. The engine releases every profile as the
// application goes, in a routine of its own inside the application's destructor; a page still
// alive then is left on a released profile, which the engine warns of and which its work still
// under way can crash on as the process ends. A host may quit with the kit's screens alive,
// delete them after its loop has returned, or never delete them, so every page the kit makes is
// watched here and those still alive end as the application's loop returns: each with the view
// that shows it first (a view left without its page would make the engine's plain one), each
// before the profile it runs on (a profile the kit keeps goes after every page). A page made
// after that, or in a host that never runs the application's loop, ends just before the engine's
// own routine, while the widgets still stand. A host's std::exit runs neither: the pages then end
// first thing in the process's end, before the engine's exit handlers.
class PageTeardown {
public:
    // Called by every page of the kit's as it is made.
    static void watch(QWebEnginePage* page);
    // Keeps what pages run on until they have ended, then lets it go, last kept first.
    static void keepUntilPagesEnd(std::shared_ptr<QObject> kept);
    // Called as the engine makes something for a view of the kit's: what it makes may add a
    // routine of its own to the application's end (its scene graph does, with its first view), and
    // the pages must end before any of those runs.
    static void stayFirstAtApplicationEnd();
};

} // namespace QM::Screens::Web
