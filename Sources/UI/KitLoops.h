#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <QTimer>

#include "UI/Namespace.h"

class QWidget;

namespace QM::UI {

// The event loops that may run inside the kit's widgets, and the deletions that wait for them.
//
// Qt's dialogs, menus and drags run loops of their own with exec() (a file dialog's "Directory
// not found" box, a menu, a text dragged out of a field), and a host's slot the kit calls may open one; a widget
// deleted while such a loop runs inside it is deleted under its own stack. `deleteLater()` alone does not keep this
// off: a deletion asked from inside the loop is carried out inside it. So the kit's widgets go
// through `deleteWhenOut`: at once (later in this turn) when no such loop runs; otherwise the
// loops inside the widget are ended first and the widget goes once they have returned.
class KitLoops : public QObject {
    Q_OBJECT
public:
    static KitLoops& shared();

    // Deletes `object` as `deleteLater()` does once no loop may run inside it. A widget is
    // hidden at once, and the dialogs and menus it opened are hidden, which ends their loops.
    void deleteWhenOut(QObject* object);

    // Called first thing in the destructor of a kit widget a host may delete itself (a flow the
    // kit made for it): while a loop may run inside it, its children are taken out and go once
    // that loop has returned, so the host's `delete` takes only the widget itself.
    void rescueChildren(QWidget* dying);

    // Whether a loop may run inside a kit widget: a dialog or menu of the kit opened one that has
    // not returned, or the kit called the host's code and that call has not returned.
    bool loopMayRun();

    // Marks a call of the kit's that the host's code may run inside (a focus change Qt makes,
    // whose handlers are the host's) as one that holds back deletions until it returns.
    class Holding {
    public:
        Holding() { ++shared().holding_; }
        ~Holding() { --shared().holding_; }
        Holding(const Holding&) = delete;
        Holding& operator=(const Holding&) = delete;
    };

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    KitLoops();
    struct Opened {
        QPointer<QWidget> window;
        int level; // the loop level it showed at: a loop of its own runs one deeper
    };
    // An object a kit widget was given as it was made, which may be a drag: its exec() runs a loop.
    struct Dragged {
        QPointer<QObject> drag;
        int level;
    };
    void forget();
    void retry();
    void endLoopsInside(QWidget* widget);
    // Once the application's loop has returned no loop runs: what waits goes then.
    void deleteWaiting();
    // What waits goes once no loop may run: at once as the application's loop has returned (no
    // turn is left to run a later deletion), else later in this turn.
    enum class Now { no, yes };
    void endWaiting(Now now);

    QList<Opened> opened_;
    QList<Dragged> drags_;
    QList<QPointer<QObject>> waiting_;
    QTimer retry_;
    int holding_ = 0;
};

} // namespace QM::UI
