#pragma once

#include <functional>

#include <QObject>
#include <QPointer>

#include "UI/Namespace.h"

class QWidget;

namespace QM::UI {

class ViewController;

// Keeps the keys in a flow when code outside the kit moves the focus onto a control of the host's
// own in the flow's window: a host's setFocus(), a timer's or a focus chain's, or the window
// becoming active on a control the host focused while it was not. The keys go back at once, in
// the same turn, so no key typed meanwhile reaches the host.
// - A presented flow covers the host's controls: none of them takes the keys, whatever moved them.
// - A flow shown beside the host's controls gives them up only to the merchant: a press on the
//   host's control, or Tab. Host code that names such a reason itself (setFocus(Qt::TabFocusReason),
//   focusNextChild()) does not pass for the merchant: the press or Tab must have come from the
//   window system in this turn.
// A host whose code puts the keys straight back on its control keeps the focus there; the keys
// typed on that control then go on to the flow's control that had them (over a presented flow
// always, beside it until the merchant presses or tabs to a control of the host's), and no
// shortcut of the host's runs on them.
// What is presented over the flow guards the keys in its stead.
class HostFocusStop : public QObject {
public:
    // `flow` is the outermost controller, its parent; `takeBack` gives it the keys back.
    HostFocusStop(ViewController* flow, std::function<void()> takeBack);
    static QString name();
    // The control that has the flow's keys: while a key typed on a host's control goes on to the
    // flow, the flow's control it goes to, else the focused control. The kit's own keys (a focused
    // button's Return, the kit's shortcuts) act on it.
    static QWidget* keysHolder();
    // Whether a key on its way to `watched` goes to the flow instead: a control of the host's it
    // covers, or one the host's code holds the keys on against the flow.
    bool routesKeysOf(const QObject* watched) const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void focusChanged(QWidget* old, QWidget* now);
    void merchantMoves();
    bool routeKey(QEvent* event);
    // The flow's control a key typed on a host's control is on its way to, and the key's own
    // override, sent on with it.
    static QPointer<QWidget>& routedTo();
    static const QEvent*& routedOverride();
    // Runs `call` with the guard busy (and sending a key on to `to`, when given); false when
    // the guard went inside it.
    bool whileBusy(const std::function<void()>& call, QWidget* to = nullptr);
    // Whether `widget` is a control of the host's own in the flow's window.
    bool isHostsUnderFlow(const QWidget* widget) const;
    // Whether this guard answers for `widget`: a host's control in the flow's window, while the
    // flow is outermost and nothing is presented over it (what is presented guards in its stead).
    bool guards(const QWidget* widget) const;

    ViewController* flow_;
    std::function<void()> takeBack_;
    // Why the focus last came in, and where: the focus signal does not say.
    QPointer<QWidget> cameIn_;
    Qt::FocusReason reason_ = Qt::OtherFocusReason;
    // The window system delivered a press or Tab in this turn: the focus it moves is the merchant's.
    bool merchantMoving_ = false;
    // The flow had the keys as its window stopped being active, and the merchant has pressed no
    // control of the host's since.
    bool leftWithKeys_ = false;
    // A host that puts the keys back on its control as they leave it would otherwise be answered
    // inside its own answer, without end.
    bool takingBack_ = false;
    // The host's control that took the keys back from the flow inside its answer, until the
    // merchant chooses a control of the host's.
    QPointer<QWidget> fought_;
};

} // namespace QM::UI
