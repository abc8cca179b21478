// Where a key typed under a flow goes, and why: the one place that decides it.
//
// While the flow holds the keys, every key the window system delivers to the flow's window (its
// press and release, the shortcut override Qt asks for first, and input-method text) goes to the
// flow's current control, whatever Qt's focused control or keyboard grabber is at that moment.
// - The flow holds the keys: presented over the host's window, always; shown beside the host's
//   controls, from the moment the keys come into it until the merchant presses or tabs onto a
//   control of the host's. What is presented over a flow holds them in its stead.
// - The current control is the flow's own record: the control the merchant last chose inside the
//   flow with a press or Tab the window system delivered, or the one the kit moved the keys to.
//   Host code that moves Qt's focus (setFocus(), a timer, its focus signal, a keyboard grab, the
//   window system handing the keys back with no activation) does not change it; nor does a change
//   of the flow's window (moved into another and back, or made anew), where Qt drops its focus.
// - How: this filter is the application's, so it sees a key sent to the flow's QWindow before Qt
//   picks the grabber, a popup or the focused control for it, and sends it on to the current
//   control instead when Qt would pick another. The shortcut override Qt sends the window's
//   focused control ahead of the key, and input-method text, go on the same way. The flow then
//   claims every key typed in it (claim()): no shortcut of the host's runs, the kit's in its stead.
// - Qt's focus follows where it can: host code that takes it to a control of the host's gets it
//   taken back in the same turn; a host that keeps taking it keeps it, and a ring shows the current
//   control meanwhile.
// - Left to Qt: an open popup (it takes the keys, as Qt gives them), a modal window Qt holds the
//   flow's window back for, and a host's other window that is active: what is on top is its
//   own. A host that moves the flow out of its window keeps the keys its window gets, until a
//   press in the flow. Another flow of the kit's in the window that has Qt's focus decides for its
//   keys itself.
// What a host cannot do here, a host's application-wide event filter can: it sees every event
// before the kit's filter does. The kit does not claim to stop that.
#include "UI/FlowKeys.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFocusEvent>
#include <QInputMethodQueryEvent>
#include <QKeyEvent>
#include <QScopedValueRollback>
#include <QShortcut>
#include <QTimer>
#include <QWindow>

#include <memory>
#include <optional>
#include <utility>

#include "UI/Belonging.h"
#include "UI/Keys.h"
#include "UI/KitLoops.h"
#include "UI/Namespace.h"
#include "UI/StyleSheet.h"
#include "UI/ViewController.h"

namespace QM::UI {

namespace {
using Keys::editsWith;
using Keys::isSpace;
using Keys::isTab;
using Keys::typed;

// The kit's shortcut on `key` that Qt would run with `focus` holding the keys: bound to the
// focused control or to one around it, out to `outer`; the nearest wins.
QShortcut* kitShortcut(QWidget* outer, QWidget* focus, const QKeySequence& key) {
    for (QWidget* w = focus; w; w = w->parentWidget()) {
        for (auto* shortcut : w->findChildren<QShortcut*>(Qt::FindDirectChildrenOnly)) {
            if (!shortcut->isEnabled() || !shortcut->keys().contains(key) || !w->isEnabled()) continue;
            if (shortcut->context() == Qt::WidgetShortcut && w != focus) continue;
            return shortcut;
        }
        if (w == outer) break;
    }
    return nullptr;
}

// The control a press on `pressed` gives Qt's focus to, as Qt picks it: the nearest that takes
// focus on a click (through its focus proxy), or the focused one the press lands on; none else.
QWidget* clickFocusTarget(QWidget* pressed) {
    for (QWidget* w = pressed; w; w = w->parentWidget()) {
        QWidget* f = w;
        while (f->focusProxy()) f = f->focusProxy();
        if (w->isEnabled() && (w->focusPolicy() & Qt::ClickFocus) && (f->focusPolicy() & Qt::ClickFocus)) return f;
        if (w->isWindow()) break;
        if (f->hasFocus()) return f;
    }
    return nullptr;
}

// The press that follows a claimed key runs the kit's shortcut on it as Qt runs a shortcut: ahead
// of the focused control `to`, which never sees the key. It watches that control alone: an
// application's filter put in while the application's filters run is run at once, ahead of
// the one that put it, which would put another, and so on without end.
class ShortcutPress : public QObject {
public:
    ShortcutPress(QShortcut* shortcut, const QKeyEvent* key, QWidget* to)
        : shortcut_(shortcut), key_(key->key()), modifiers_(key->modifiers()) {
        to->installEventFilter(this);
        // Qt sends the press right after the key's override; with none, nothing runs.
        QTimer::singleShot(0, this, &QObject::deleteLater);
    }

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (done_ || event->type() != QEvent::KeyPress) return false;
        const auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() != key_ || key->modifiers() != modifiers_) return false;
        done_ = true;
        deleteLater();
        if (shortcut_ && shortcut_->isEnabled()) emit shortcut_->activated();
        return true;
    }

private:
    QPointer<QShortcut> shortcut_;
    int key_;
    Qt::KeyboardModifiers modifiers_;
    bool done_ = false;
};

// A host's shortcut of two keys whose first key was typed before the flow took the keys ends
// without asking the flow (Qt asks for no override in the middle of a sequence): while the
// outermost controller has the keys, no shortcut but its own runs. The flow's dialogs and popups
// are the flow too, though the keys typed in them never pass the flow's window: they are claimed
// here, as the flow claims those of its own window. While a popup is open Qt runs a host's
// application shortcut whatever window is modal, and the popup's own keys (Escape, Return, Tab)
// come as keys or as their override, never as shortcuts.
class HostShortcutStop : public QObject {
public:
    HostShortcutStop(FlowKeys* keys, ViewController* flow) : QObject(keys), keys_(keys), flow_(flow) {
        qApp->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::Shortcut && event->type() != QEvent::ShortcutOverride) return false;
        if (ViewController::of(flow_->parentWidget()) || !flow_->isVisible()) return false;
        // The keys go to the open popup, else to the focused control.
        QWidget* popup = QApplication::activePopupWidget();
        QWidget* holder = popup ? popup : FlowKeys::keysHolder();
        // A host's control whose keys go on to the flow holds the flow's keys: the second key of a
        // host's sequence typed on it asks for no override, only for the shortcut.
        if (!popup && keys_->routesKeysOf(holder)) holder = flow_;
        if (!belongsTo(flow_, holder)) return false;
        if (event->type() == QEvent::ShortcutOverride) {
            claimElsewhere(watched, holder, popup, static_cast<QKeyEvent*>(event));
            return false;
        }
        auto* shortcut = qobject_cast<QShortcut*>(watched);
        if (belongsTo(flow_, shortcut ? qobject_cast<QWidget*>(shortcut->parent()) : nullptr)) return false;
        // Stopped; an Alt+letter left to a dialog for its labels goes on to it as a key instead.
        const std::optional<Key> left = std::exchange(passedOn_, std::nullopt);
        if (left && left->to == holder &&
            static_cast<QShortcutEvent*>(event)->key() == QKeySequence(QKeyCombination(left->modifiers, left->key))) {
            QKeyEvent again(QEvent::KeyPress, left->key, left->modifiers, left->text);
            // Sent so, the key asks for its shortcut again: this time it is claimed.
            const QScopedValueRollback replaying(replaying_, true);
            QCoreApplication::sendEvent(holder, &again);
        }
        return true;
    }

private:
    // A key typed in a window of the flow other than its own is accepted (no shortcut runs) and
    // still reaches the control, as a popup's list takes its Return on the override. A dialog's
    // own shortcuts run in the host's stead, and its labels' and buttons' Alt+letter is left to Qt.
    void claimElsewhere(QObject* watched, QWidget* holder, QWidget* popup, QKeyEvent* key) {
        if (holder->window() == flow_->window()) return; // claimed as it passes the flow
        const bool first = watched == holder || (popup && watched == popup->focusWidget());
        if (first) passedOn_.reset();
        if (!popup) {
            const bool mnemonic = (key->modifiers() & ~(Qt::ShiftModifier | Qt::KeypadModifier)) == Qt::AltModifier &&
                                  ((key->key() >= Qt::Key_A && key->key() <= Qt::Key_Z) ||
                                   (key->key() >= Qt::Key_0 && key->key() <= Qt::Key_9));
            if (mnemonic && !replaying_) {
                if (first) passedOn_ = Key{Qt::Key(key->key()), key->modifiers(), key->text(), holder};
                return;
            }
            if (first && !isTab(key) && !isSpace(key))
                if (QShortcut* shortcut = kitShortcut(holder->window(), holder, typed(key)))
                    new ShortcutPress(shortcut, key, holder);
        }
        key->accept();
    }

    struct Key {
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        QString text;
        QPointer<QWidget> to;
    };
    FlowKeys* keys_;
    ViewController* flow_;
    std::optional<Key> passedOn_; // the Alt+letter last left to a dialog, and where it was typed
    bool replaying_ = false;
};
} // namespace

FlowKeys::FlowKeys(ViewController* flow, std::function<void(QWidget*)> takeBack)
    : QObject(flow), flow_(flow), takeBack_(std::move(takeBack)) {
    setObjectName(name());
    QWidget* focused = QApplication::focusWidget();
    if (isCurrentUsable(focused) && focused->window() == flow_->window()) {
        current_ = focused;
        holding_ = true;
    }
    // Installed first, so that it sees an override after the routing below sent it on.
    new HostShortcutStop(this, flow);
    qApp->installEventFilter(this);
    connect(qApp, &QApplication::focusChanged, this, &FlowKeys::focusChanged);
}

QString FlowKeys::name() { return QStringLiteral("flowKeys"); }

FlowKeys* FlowKeys::of(const ViewController* flow) {
    return flow ? static_cast<FlowKeys*>(flow->findChild<QObject*>(name(), Qt::FindDirectChildrenOnly)) : nullptr;
}

QPointer<QWidget>& FlowKeys::routedTo() {
    static QPointer<QWidget> to; // the main thread's: keys come to no other
    return to;
}

const QEvent*& FlowKeys::routedCopy() {
    static const QEvent* copy = nullptr;
    return copy;
}

const QEvent*& FlowKeys::routedOverride() {
    static const QEvent* override = nullptr;
    return override;
}

QWidget* FlowKeys::keysHolder() {
    if (routedTo()) return routedTo();
    if (QWidget* focused = QApplication::focusWidget()) return focused;
    // Qt may count a window focused that it never activated: the host's, as the window it had moved
    // the flow out into goes. The window system's keys go to that window's focused control.
    return qobject_cast<QWidget*>(QGuiApplication::focusObject());
}

bool FlowKeys::isCurrentUsable(const QWidget* widget) const {
    return widget && (widget == flow_ || flow_->isAncestorOf(widget)) && widget->isVisible() && widget->isEnabled();
}

QWidget* FlowKeys::current() const {
    // The record, else the flow's control Qt last focused (a screen change may have hidden the record).
    for (QWidget* w : {current_.data(), flow_->window()->focusWidget(), flow_->focusWidget()})
        if (isCurrentUsable(w)) return w;
    return nullptr;
}

QWidget* FlowKeys::currentAround(QWidget* widget) {
    ViewController* outer = ViewController::of(widget);
    while (outer)
        if (ViewController* around = ViewController::of(outer->parentWidget())) outer = around;
        else break;
    const FlowKeys* keys = of(outer);
    return keys ? keys->current() : nullptr;
}

QWidget* FlowKeys::receiver() const {
    QWidget* to = current();
    return to ? to : flow_;
}

bool FlowKeys::holdsKeys() const { return flow_->presentingViewController() || holding_; }

bool FlowKeys::decides() const {
    return flow_->isVisible() && !ViewController::of(flow_->parentWidget()) && flow_->presentedOver().isEmpty();
}

bool FlowKeys::isHostsUnderFlow(const QWidget* widget) const {
    return widget && flow_->isVisible() && widget->window() == flow_->window() && !isKits(widget);
}

bool FlowKeys::isAnotherFlows(const QWidget* widget) const {
    if (!widget || widget->window() != flow_->window()) return false;
    // Out through the screens around it and the screens that present them: parents and guarded
    // pointers only, as a widget being taken apart may change the focus.
    ViewController* controller = ViewController::of(const_cast<QWidget*>(widget));
    if (!controller) return false; // the host's
    while (controller) {
        if (controller == flow_ || flow_->isAncestorOf(controller)) return false; // this flow, or a sheet over it
        ViewController* outer = ViewController::of(controller->parentWidget());
        controller = outer ? outer : controller->presentingViewController();
    }
    return true;
}

bool FlowKeys::routesKeysOf(const QObject* watched) const {
    if (!watched || !watched->isWidgetType()) return false;
    const auto* widget = static_cast<const QWidget*>(watched);
    if (!isHostsUnderFlow(widget) || !holdsKeys() || !decides()) return false;
    // A control of the host's the window's keys would go to: Qt's focused one, the window's own
    // (also while the window is not active), the grabber, or the window when nothing has focus.
    QWidget* window = flow_->window();
    return widget == QApplication::focusWidget() || widget == window->focusWidget() ||
           widget == QWidget::keyboardGrabber() || (widget == window && !window->focusWidget());
}

bool FlowKeys::eventFilter(QObject* watched, QEvent* event) {
    // A key sent on that no control of the kit's took goes up to the controls around it, which over
    // a host's window are the host's: it ends where the kit's end.
    if (event == routedCopy()) return !watched->isWidgetType() || !isKits(static_cast<QWidget*>(watched));
    switch (event->type()) {
    case QEvent::FocusIn:
        if (watched->isWidgetType()) {
            cameIn_ = static_cast<QWidget*>(watched);
            reason_ = static_cast<QFocusEvent*>(event)->reason();
        }
        break;
    case QEvent::WindowDeactivate:
        // Sent while the focus is still where the merchant left it.
        if (watched == flow_) leftWithKeys_ = holdsKeys() && decides();
        break;
    case QEvent::ShortcutOverride:
        // Qt asks the receiver of a key sent on for its override once more, and takes the host's
        // shortcuts on a refusal: the flow was asked already, with the key's own override.
        if (routedTo() && watched == routedTo() && event != routedOverride()) {
            event->accept();
            return true;
        }
        if (routesKeysOf(watched)) return routeKey(event, receiver());
        break;
    case QEvent::KeyPress:
    case QEvent::KeyRelease: {
        if (event->type() == QEvent::KeyPress && event->spontaneous() && isTab(static_cast<QKeyEvent*>(event)))
            merchantMoves();
        QWindow* window = flow_->window()->windowHandle();
        if (window && watched == window && event->spontaneous()) return fromWindow(event);
        if (routesKeysOf(watched)) return routeKey(event, receiver());
        break;
    }
    case QEvent::InputMethod:
        if (routesKeysOf(watched)) return routeKey(event, receiver());
        break;
    case QEvent::InputMethodQuery:
        // An input method asks the control it types in how to treat the text: the one it goes to
        // answers (a card field's hints: sensitive, nothing predicted or learnt).
        if (routesKeysOf(watched)) {
            auto* query = static_cast<QInputMethodQueryEvent*>(event);
            QInputMethodQueryEvent asked(query->queries());
            QCoreApplication::sendEvent(receiver(), &asked);
            const uint queries = uint(query->queries());
            for (uint bit = 1; bit; bit <<= 1)
                if (queries & bit) query->setValue(Qt::InputMethodQuery(bit), asked.value(Qt::InputMethodQuery(bit)));
            query->accept();
            return true;
        }
        break;
    case QEvent::MouseButtonPress:
        // Seen first on its way to the window, before Qt gives the pressed control the keys.
        if (event->spontaneous()) merchantMoves();
        if (watched->isWidgetType()) pressed(static_cast<QWidget*>(watched));
        break;
    case QEvent::MouseButtonDblClick:
    case QEvent::Wheel:
    case QEvent::TouchBegin:
        if (event->spontaneous()) merchantMoves();
        break;
    default: break;
    }
    return false;
}

bool FlowKeys::fromWindow(QEvent* event) {
    if (!decides() || !holdsKeys()) return false;
    // An open popup takes the keys, and a modal window keeps them from the flow's window, as Qt has it.
    if (QApplication::activePopupWidget()) return false;
    if (QWidget* modal = QApplication::activeModalWidget(); modal && modal->window() != flow_->window()) return false;
    QWidget* to = receiver();
    QWidget* window = flow_->window();
    QWidget* grabber = QWidget::keyboardGrabber();
    QWidget* picked = grabber ? grabber : window->focusWidget() ? window->focusWidget() : window;
    if (picked == to) return false;           // Qt gives it there itself
    if (isAnotherFlows(picked)) return false; // another flow of the kit's has the keys, and decides
    return routeKey(event, to);
}

bool FlowKeys::routeKey(QEvent* event, QWidget* to) {
    const std::unique_ptr<QEvent> copy(event->clone());
    const bool override = event->type() == QEvent::ShortcutOverride;
    whileBusy(
        [&] {
            const QScopedValueRollback asking(routedOverride(), override ? copy.get() : routedOverride());
            const QScopedValueRollback sending(routedCopy(), static_cast<const QEvent*>(copy.get()));
            QCoreApplication::sendEvent(to, copy.get());
        },
        to);
    // Whatever the flow made of it, no shortcut of the host's runs on the key.
    if (override) event->accept();
    return true;
}

bool FlowKeys::whileBusy(const std::function<void()>& call, QWidget* to) {
    // A host may delete the flow, and this with it, inside the call: what is under the call stays
    // until it has returned, and nothing of this object's is touched after a deletion.
    QPointer<FlowKeys> alive = this;
    const bool wasTakingBack = std::exchange(takingBack_, true);
    {
        const QScopedValueRollback routing(routedTo(), to ? QPointer(to) : routedTo());
        const KitLoops::Holding holding;
        call();
    }
    if (!alive) return false;
    takingBack_ = wasTakingBack;
    return true;
}

void FlowKeys::merchantMoves() {
    if (std::exchange(merchantMoving_, true)) return;
    // The focus a press or Tab moves has moved once its delivery returns, before the next turn.
    QTimer::singleShot(0, this, [this] { merchantMoving_ = false; });
}

void FlowKeys::pressed(QWidget* widget) {
    if (!flow_->isVisible()) return;
    if (belongsTo(flow_, widget)) {
        // The merchant's press inside the flow: the keys are the flow's, on the control pressed when
        // it takes them, whatever the host's code does with Qt's focus meanwhile.
        holding_ = true;
        QWidget* target = clickFocusTarget(widget);
        if (target && target->window() == flow_->window() && isCurrentUsable(target)) current_ = target;
        // A kit button takes no keys when pressed, as on a phone: pressed while the keys were
        // outside the flow, the flow takes them in once the press and what it started are over (an
        // alert or a sheet it opened, or a field it focused, has them by then).
        QPointer<QWidget> before = QApplication::focusWidget();
        QTimer::singleShot(0, this, [this, before, wasOutside = !belongsTo(flow_, before)] {
            if (wasOutside && QApplication::focusWidget() == before.data() && flow_->isVisible()) {
                const auto takeBack = takeBack_;
                QPointer<FlowKeys> alive = this;
                takeBack(current_ && isCurrentUsable(current_) ? current_.data() : nullptr);
                if (!alive) return;
            }
            showCurrent();
        });
        return;
    }
    if (!isHostsUnderFlow(widget)) return;
    // The merchant chose the host's control (whether the window was active yet or not), when the
    // press gives it the keys: a press on a part of it (a text area's page) or on a control that
    // hands it the keys included.
    leftWithKeys_ = false;
    if (QWidget* target = clickFocusTarget(widget); target && !isKits(target) && merchantMoving_) holding_ = false;
}

void FlowKeys::focusChanged(QWidget*, QWidget* now) {
    if (now && now->window() == flow_->window() && isCurrentUsable(now)) {
        // The keys came into the flow, by the kit's move, the merchant's, or Qt's chain.
        current_ = now;
        holding_ = true;
        showCurrent();
        return;
    }
    if (isAnotherFlows(now)) {
        // The keys went into another flow of the kit's shown in the window: it holds them now.
        holding_ = false;
        showCurrent();
        return;
    }
    // Cheap tests first: a widget being taken apart changes the focus from its destructor, when the
    // screens' children may not be walked.
    if (takingBack_ || !isHostsUnderFlow(now) || !decides()) {
        showCurrent();
        return;
    }
    const Qt::FocusReason reason = now == cameIn_ ? reason_ : Qt::OtherFocusReason;
    bool take = false;
    if (flow_->presentingViewController()) take = true; // covered: no press or Tab of the merchant's reaches it
    else if (reason == Qt::ActiveWindowFocusReason) take = std::exchange(leftWithKeys_, false);
    else if (merchantMoving_ &&
             (reason == Qt::MouseFocusReason || reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason))
        holding_ = false; // the merchant's choice: the control is the merchant's to type in
    else take = holding_;
    if (take) {
        // Called from a copy: the flow that holds the original may go inside the call.
        const auto takeBack = takeBack_;
        QWidget* to = current();
        if (!whileBusy([&] { takeBack(to); })) return;
    }
    showCurrent();
}

void FlowKeys::showCurrent() {
    // Only while Qt's focus in the window is on a control of the host's: then nothing else shows
    // where the keys go.
    QWidget* to = nullptr;
    if (isHostsUnderFlow(flow_->window()->focusWidget()) && holdsKeys() && decides()) to = current();
    if (!to || to == flow_) { // the flow itself shows no control with the keys
        if (ring_) ring_->hide();
        return;
    }
    if (!ring_ || ring_->parentWidget() != to) {
        delete ring_.data();
        ring_ = new QWidget(to);
        ring_->setObjectName(QStringLiteral("keysRing"));
        StyleSheet::setLook(ring_, "focusRing");
        ring_->setAttribute(Qt::WA_TransparentForMouseEvents);
        ring_->setAttribute(Qt::WA_StyledBackground);
        ring_->setFocusPolicy(Qt::NoFocus);
    }
    ring_->setGeometry(to->rect());
    ring_->raise();
    ring_->show();
}

bool FlowKeys::claim(ViewController* flow, QKeyEvent* key) {
    QWidget* focus = keysHolder();
    if (ViewController::of(flow->parentWidget()) || !flow->isVisible() || !belongsTo(flow, focus)) return false;
    // Every key typed inside the flow is the flow's, not only the keys it acts on: a host's
    // shortcut on a letter, Delete or Ctrl+Q would otherwise act on the host unseen. Claimed, no
    // shortcut runs, the host's nor the kit's. Tab and Space go to the focused control, whatever
    // it is (a button's press, a row's or link's Return, a field's space, or nothing at all); on
    // any other key the kit's own shortcut runs here in the host's stead.
    // A key the focused control edits with is its own, whatever shortcut the flow has on it: Back
    // is Backspace under some platforms' keys, and the amount would lose its Backspace.
    if (!isTab(key) && !isSpace(key) && !editsWith(focus, key))
        if (QShortcut* shortcut = kitShortcut(flow, focus, typed(key))) new ShortcutPress(shortcut, key, focus);
    key->accept();
    return true;
}

} // namespace QM::UI
