#pragma once

#include <QObject>
#include <QPointer>

#include "Screens/Namespace.h"

namespace QM::Screens::Web {

// Ends a drag the engine starts out of a view. The engine runs it as Qt's drag: a QDrag made a
// child of the view, then a loop of its own that the view, its flow or the host can be deleted
// under. The page's side cannot refuse every such drag (a document the page rewrote or a frame
// it wrote runs none of the kit's script), and nothing of Qt's lets the view keep the loop from
// starting, so the view ends it as the loop's first turn begins, before that turn handles
// anything, and no key or pointer event of that last turn reaches anything.
class DragStop : public QObject {
    Q_OBJECT
public:
    // A child just added to the view. While it is being made it is only a QObject, so it is
    // judged when the next turn of an event loop begins: a QDrag then, in a loop deeper than the
    // one it was made in, is the drag's loop.
    static void watch(QObject* child);

    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    explicit DragStop(QObject* child);
    // `mayWait`: the turn is a loop's, which waits for events, not a pass asked for within a turn.
    void turnBegins(bool mayWait);
    void finish();

    QPointer<QObject> child_;
    int madeAtLevel_;
    int stoppedAtLevel_ = -1; // the drag's loop, once its drag is cancelled
};

} // namespace QM::Screens::Web
