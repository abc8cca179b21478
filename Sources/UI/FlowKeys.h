#pragma once

#include <functional>

#include <QObject>
#include <QPointer>

#include "UI/Namespace.h"

class QKeyEvent;
class QWidget;

namespace QM::UI {

class ViewController;

// Where the merchant's keys go while a flow is up: the one place that decides it (FlowKeys.cpp
// opens with the rule). One per outermost controller (a flow, or a sheet presented over the host's
// window), its child; what is presented over a flow decides in its stead.
class FlowKeys : public QObject {
public:
    // `flow` is the outermost controller, its parent; `takeBack` gives Qt's focus back to the
    // flow's control that has its keys.
    FlowKeys(ViewController* flow, std::function<void(QWidget*)> takeBack);
    static QString name();
    static FlowKeys* of(const ViewController* flow);

    // The control that has the flow's keys: while a key is on its way to the flow's current
    // control, that control, else Qt's focused one (the focused window's, when Qt activated none).
    // The kit's own keys (a focused button's Return, the kit's shortcuts, Tab) act on it.
    static QWidget* keysHolder();
    // The flow's current control: the one the merchant last chose inside the flow with a press or
    // Tab the window system delivered, or the one the kit moved the keys to (the flow itself
    // included); none when none is usable.
    QWidget* current() const;
    // The current control of the flow `widget` is in (its outermost controller's); none outside a
    // flow, or when none is usable.
    static QWidget* currentAround(QWidget* widget);
    // Whether the flow holds the keys now: a presented flow always, a flow beside the host's
    // controls until the merchant presses or tabs onto a control of the host's.
    bool holdsKeys() const;
    // Whether a key on its way to `watched` goes to the flow's current control instead.
    bool routesKeysOf(const QObject* watched) const;

    // The flow claims a key typed inside it (its shortcut override): no shortcut of the host's
    // runs on it, and the kit's own runs in its stead. False when the key is not the flow's.
    static bool claim(ViewController* flow, QKeyEvent* key);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void focusChanged(QWidget* old, QWidget* now);
    void pressed(QWidget* pressed);
    void merchantMoves();
    // A key the window system delivered to the flow's window, before Qt picks its receiver.
    bool fromWindow(QEvent* event);
    bool routeKey(QEvent* event, QWidget* to);
    // Where a key the flow holds goes: the current control, else the flow, which keeps it.
    QWidget* receiver() const;
    // The flow's control a key is on its way to, and the key's own override, sent on with it.
    static QPointer<QWidget>& routedTo();
    static const QEvent*& routedOverride();
    // The key being sent on, while it is.
    static const QEvent*& routedCopy();
    // Runs `call` with the keys busy (and on their way to `to`, when given); false when this went
    // inside it.
    bool whileBusy(const std::function<void()>& call, QWidget* to = nullptr);
    // Whether `widget` is a control of another flow of the kit's in the flow's window (not of a sheet
    // presented over this one).
    bool isAnotherFlows(const QWidget* widget) const;
    // Whether `widget` is a control of the host's own in the flow's window.
    bool isHostsUnderFlow(const QWidget* widget) const;
    // Whether the flow decides for its window now: outermost, shown, nothing presented over it.
    bool decides() const;
    bool isCurrentUsable(const QWidget* widget) const;
    // Shows the current control as the one keys go to while Qt's focus is elsewhere.
    void showCurrent();

    ViewController* flow_;
    std::function<void(QWidget*)> takeBack_;
    QPointer<QWidget> current_;
    // Beside the host's controls: the flow holds the keys (it had them, and the merchant chose no
    // control of the host's since).
    bool holding_ = false;
    // Why the focus last came in, and where: the focus signal does not say.
    QPointer<QWidget> cameIn_;
    Qt::FocusReason reason_ = Qt::OtherFocusReason;
    // The window system delivered a press or Tab in this turn: the focus it moves is the merchant's.
    bool merchantMoving_ = false;
    // The flow held the keys as its window stopped being active.
    bool leftWithKeys_ = false;
    // A host that puts the focus back on its control as it leaves would otherwise be answered
    // inside its own answer, without end.
    bool takingBack_ = false;
    QPointer<QWidget> ring_;
};

} // namespace QM::UI
