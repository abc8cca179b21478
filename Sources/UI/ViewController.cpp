#include "UI/ViewController.h"

#include <QAbstractButton>
#include <QApplication>
#include <QEvent>
#include <QKeyEvent>
#include <QKeySequence>
#include <QScopedValueRollback>
#include <QShortcut>
#include <QShowEvent>
#include <QTimer>

#include <optional>
#include <utility>

#include "UI/Belonging.h"
#include "UI/FocusTrap.h"
#include "UI/HostFocusStop.h"
#include "UI/KitLoops.h"
#include "UI/Keys.h"
#include "UI/Namespace.h"
#include "UI/NavigationController.h"

namespace QM::UI {

ViewController::ViewController(QWidget* parent) : QWidget(parent) {
    setAutoFillBackground(true);
    // Watching for the loops the kit's dialogs run starts before the first one opens.
    KitLoops::shared();
}

namespace {
using Keys::editsWith;
using Keys::isEnter;
using Keys::isSpace;
using Keys::isTab;

// The key as a shortcut names it: the keypad's keys are the same keys.
QKeySequence typed(const QKeyEvent* key) {
    return QKeySequence(QKeyCombination(key->modifiers() & ~Qt::KeypadModifier, Qt::Key(key->key())));
}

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
    explicit HostShortcutStop(ViewController* flow) : QObject(flow), flow_(flow) {
        setObjectName(name());
        qApp->installEventFilter(this);
    }
    static QString name() { return QStringLiteral("hostShortcutStop"); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::Shortcut && event->type() != QEvent::ShortcutOverride) return false;
        if (ViewController::of(flow_->parentWidget()) || !flow_->isVisible()) return false;
        // The keys go to the open popup, else to the focused control.
        QWidget* popup = QApplication::activePopupWidget();
        QWidget* holder = popup ? popup : HostFocusStop::keysHolder();
        // A host's control whose keys go on to the flow holds the flow's keys: the second key of a
        // host's sequence typed on it asks for no override, only for the shortcut.
        const auto* guard = static_cast<const HostFocusStop*>(
            flow_->findChild<QObject*>(HostFocusStop::name(), Qt::FindDirectChildrenOnly));
        if (!popup && guard && guard->routesKeysOf(holder)) holder = flow_;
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
    ViewController* flow_;
    std::optional<Key> passedOn_; // the Alt+letter last left to a dialog, and where it was typed
    bool replaying_ = false;
};

// A kit button takes no keys when pressed, as on a phone: a press in a flow the host shows beside
// its own controls would leave them on the host's control, which then gets what the merchant types
// next. A press inside the flow that leaves the keys where they were, outside it, brings them in.
class PressTakesKeys : public QObject {
public:
    PressTakesKeys(QWidget* flow, std::function<void()> take) : QObject(flow), flow_(flow), take_(std::move(take)) {
        setObjectName(name());
        qApp->installEventFilter(this);
    }
    static QString name() { return QStringLiteral("pressTakesKeys"); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::MouseButtonPress || !watched->isWidgetType() || !flow_->isVisible()) return false;
        auto* pressed = static_cast<QWidget*>(watched);
        QWidget* before = QApplication::focusWidget();
        if (!belongsTo(flow_, pressed) || belongsTo(flow_, before)) return false;
        // Looked at once the press and what it started are over: an alert or a sheet it opened,
        // or a field it focused, has the keys by then.
        QTimer::singleShot(0, this, [this, before = QPointer<QWidget>(before)] {
            if (QApplication::focusWidget() == before.data() && flow_->isVisible()) take_();
        });
        return false;
    }

private:
    QWidget* flow_;
    std::function<void()> take_;
};
} // namespace

ViewController::~ViewController() {
    // Our own children's focus changes while we are taken apart are no longer ours to follow.
    disconnect(focusKeeper_);
    // Nor the host's: the focus guard reads this controller, whose part of it ends here.
    delete findChild<QObject*>(HostFocusStop::name(), Qt::FindDirectChildrenOnly);
    // What this controller and the screens inside it present sits over the host's window, out of
    // reach of a host's delete; it is found before those screens are taken out.
    QList<QPointer<ViewController>> over;
    for (auto* sheet : presentedOver()) over << sheet;
    // A host may delete a flow while a loop runs inside it: what is under that loop stays until
    // it returns.
    KitLoops::shared().rescueChildren(this);
    if (KitLoops::shared().loopMayRun()) {
        // Every sheet goes now, hidden with the dialogs it opened, whose loops end; each is deleted
        // once they have returned. Left to the screen that presents it, a sheet of a screen inside
        // would wait for a loop that nothing ends, modal over the host's window.
        for (const auto& sheet : std::as_const(over)) KitLoops::shared().deleteWhenOut(sheet);
    } else if (presented_) {
        delete presented_.data(); // and the screens inside delete theirs as they go
    }
    // Bar items shown by a navigation bar were reparented to it; they are still ours.
    for (auto* item : alive(leftBarItems_ + rightBarItems_))
        if (item->parent() != this) delete item;
}

void ViewController::setTitle(const QString& title) {
    if (title_ == title) return;
    title_ = title;
    emit titleChanged(title_);
}

QList<QAbstractButton*> ViewController::alive(const Items& items) {
    QList<QAbstractButton*> out;
    for (const auto& item : items)
        if (item) out.append(item.data());
    return out;
}

ViewController::Items ViewController::adopt(const QList<QAbstractButton*>& items) {
    Items out;
    for (auto* item : items) {
        item->setParent(this);
        item->hide(); // shown by the navigation bar while this controller is on top
        out.append(item);
    }
    return out;
}

void ViewController::setLeftBarItems(QList<QAbstractButton*> items) {
    for (auto* item : alive(leftBarItems_)) item->deleteLater();
    leftBarItems_ = adopt(items);
    emit barItemsChanged();
}

void ViewController::setRightBarItems(QList<QAbstractButton*> items) {
    for (auto* item : alive(rightBarItems_)) item->deleteLater();
    rightBarItems_ = adopt(items);
    emit barItemsChanged();
}

void ViewController::setHidesBackButton(bool hides) {
    hidesBackButton_ = hides;
    emit barItemsChanged();
}

void ViewController::setEscapeItem(QAbstractButton* item, std::function<bool()> allowed) {
    escapeItem_ = item;
    escapeAllowed_ = std::move(allowed);
}

QAbstractButton* ViewController::escapeItem() const {
    if (!escapeItem_ || !escapeItem_->isVisible() || !escapeItem_->isEnabled()) return nullptr;
    return !escapeAllowed_ || escapeAllowed_() ? escapeItem_.data() : nullptr;
}

ViewController* ViewController::of(QWidget* widget) {
    for (QWidget* w = widget; w; w = w->parentWidget())
        if (auto* controller = qobject_cast<ViewController*>(w)) return controller;
    return nullptr;
}

QList<QKeySequence> ViewController::backKeys() {
    QList<QKeySequence> keys = QKeySequence::keyBindings(QKeySequence::Back);
    if (!keys.contains(QKeySequence(Qt::ALT | Qt::Key_Left))) keys.append(QKeySequence(Qt::ALT | Qt::Key_Left));
    return keys;
}

bool ViewController::isFlowKey(const QKeyEvent* key) {
    if (isEnter(key)) return true;
    if (key->key() == Qt::Key_Escape)
        return !(key->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier));
    return backKeys().contains(typed(key));
}

void ViewController::closeKeyboard() {
    QWidget* focused = QApplication::focusWidget();
    if (!focused) return;
    if (ViewController* screen = of(focused->parentWidget())) screen->setFocus(Qt::OtherFocusReason);
    else focused->clearFocus();
}

NavigationController* ViewController::navigationController() const {
    for (QWidget* w = parentWidget(); w; w = w->parentWidget())
        if (auto* nav = qobject_cast<NavigationController*>(w)) return nav;
    return nullptr;
}

void ViewController::present(ViewController* controller, std::function<void()> completion) {
    if (!controller) return;
    if (presented_) {
        presented_->present(controller, std::move(completion));
        return;
    }
    QWidget* host = window();
    controller->setParent(host);
    controller->setWindowFlags(Qt::Widget);
    // Over a host's window the sheet leaves the flow that presents it: it keeps that flow's look,
    // and the colours it sets itself (a camera's or a video's black).
    for (QWidget* w = this; w && w != host; w = w->parentWidget()) {
        if (w->styleSheet().isEmpty()) continue;
        if (controller->styleSheet().isEmpty()) controller->setStyleSheet(w->styleSheet());
        controller->setPalette(controller->palette().resolve(w->palette()));
        break;
    }
    controller->setGeometry(host->rect());
    host->installEventFilter(controller);
    // The host's window does not shrink below what the presented screen needs.
    controller->hostMinimum_ = host->minimumSize();
    host->setMinimumSize(host->minimumSize().expandedTo(controller->minimumSize()));
    presented_ = controller;
    controller->presenting_ = this;
    controller->focusBefore_ = QApplication::focusWidget();
    controller->show();
    controller->raise();
    // The keys go to the sheet, not to what it covers.
    if (!controller->isAncestorOf(QApplication::focusWidget()) && !moveFocusWithin(controller, true))
        controller->setFocus(Qt::OtherFocusReason);
    if (completion) completion();
}

void ViewController::dismiss(std::function<void()> completion) {
    (presented_ ? presented_.data() : this)->dismissItself(std::move(completion));
}

void ViewController::dismissPresentedWithin() {
    // A screen inside presents over the window, not inside this controller: its sheet is found
    // through the screen.
    if (presented_) presented_->dismissItself();
    for (auto* inner : findChildren<ViewController*>())
        if (inner->presented_) inner->presented_->dismissItself();
}

QList<ViewController*> ViewController::presentedOver() const {
    QList<ViewController*> over;
    QList<const ViewController*> presenters{this};
    for (const auto* inner : findChildren<ViewController*>()) presenters << inner;
    for (const auto* presenter : presenters) {
        if (!presenter->presented_) continue;
        over << presenter->presented_.data();
        over += presenter->presented_->presentedOver();
    }
    return over;
}

void ViewController::dismissItself(std::function<void()> completion) {
    ViewController* target = this;
    ViewController* presenter = target->presenting_;
    if (!presenter) {
        if (completion) completion();
        return;
    }
    target->dismissPresentedWithin(); // whatever it presents goes first
    presenter->presented_ = nullptr;
    target->presenting_ = nullptr;
    if (QWidget* host = target->parentWidget()) {
        host->removeEventFilter(target);
        host->setMinimumSize(target->hostMinimum_);
    }
    const bool hadKeys = target->isAncestorOf(QApplication::focusWidget());
    target->hide();
    // The keys go back where they were before it came, else to the next control of its presenter.
    if (hadKeys || !QApplication::focusWidget()) {
        QWidget* before = target->focusBefore_;
        if (before && before->isVisible() && before->isEnabled()) before->setFocus(Qt::OtherFocusReason);
        else if (presenter->isVisible() && !moveFocusWithin(presenter, true)) presenter->setFocus(Qt::OtherFocusReason);
    }
    emit target->dismissed();
    KitLoops::shared().deleteWhenOut(target);
    if (completion) completion();
}

bool ViewController::event(QEvent* event) {
    if (event->type() == QEvent::WindowActivate) takeKeysOnActivation();
    if (event->type() == QEvent::ShortcutOverride) {
        auto* key = static_cast<QKeyEvent*>(event);
        // Return belongs to the focused button, ahead of a screen's own Enter.
        if (isEnter(key) && focusedButton()) {
            event->accept();
            return true;
        }
        if (claimKey(key)) return true;
    }
    return QWidget::event(event);
}

bool ViewController::claimKey(QKeyEvent* key) {
    QWidget* focus = HostFocusStop::keysHolder();
    if (of(parentWidget()) || !isVisible() || !belongsTo(this, focus)) return false;
    // Every key typed inside the flow is the flow's, not only the keys it acts on: a host's
    // shortcut on a letter, Delete or Ctrl+Q would otherwise act on the host unseen. Claimed, no
    // shortcut runs, the host's nor the kit's. Tab and Space go to the focused control, whatever
    // it is (a button's press, a row's or link's Return, a field's space, or nothing at all); on
    // any other key the kit's own shortcut runs here in the host's stead.
    // A key the focused control edits with is its own, whatever shortcut the flow has on it: Back
    // is Backspace under some platforms' keys, and the amount would lose its Backspace.
    if (!isTab(key) && !isSpace(key) && !editsWith(focus, key))
        if (QShortcut* shortcut = kitShortcut(this, focus, typed(key))) new ShortcutPress(shortcut, key, focus);
    key->accept();
    return true;
}

void ViewController::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (!focusKeeper_ && !of(parentWidget())) {
        focusKeeper_ = connect(qApp, &QApplication::focusChanged, this,
                               [this](QWidget* old, QWidget* now) { keepFocus(old, now); });
        if (!findChild<QObject*>(HostShortcutStop::name(), Qt::FindDirectChildrenOnly)) new HostShortcutStop(this);
        if (!findChild<QObject*>(PressTakesKeys::name(), Qt::FindDirectChildrenOnly))
            new PressTakesKeys(this, [this] {
                ViewController* top = topScreen();
                if (!moveFocusWithin(top, true)) top->setFocus(Qt::OtherFocusReason);
            });
        if (!findChild<QObject*>(HostFocusStop::name(), Qt::FindDirectChildrenOnly))
            new HostFocusStop(this, [this] { takeKeysBack(); });
    }
    if (event->spontaneous() || appeared_) return;
    viewWillAppear();
    appeared_ = true;
    viewDidAppear();
}

void ViewController::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    if (!event->spontaneous()) {
        disconnect(focusKeeper_);
        focusKeeper_ = {};
    }
    if (event->spontaneous() || !appeared_) return;
    viewWillDisappear();
    appeared_ = false;
    viewDidDisappear();
}

bool ViewController::eventFilter(QObject* watched, QEvent* event) {
    // A presented controller covers its host window.
    if (watched == parentWidget() && event->type() == QEvent::Resize) setGeometry(parentWidget()->rect());
    return QWidget::eventFilter(watched, event);
}

void ViewController::keyPressEvent(QKeyEvent* event) {
    if (QAbstractButton* button = isEnter(event) ? focusedButton() : nullptr) {
        button->click();
        event->accept();
        return;
    }
    if (event->key() == Qt::Key_Escape && presenting_) {
        // A sheet that closes through its own steps keeps Escape: what it covers never gets it.
        if (dismissesOnEscape_) dismiss();
        event->accept();
        return;
    }
    // Every key no control of the flow took stops at the flow (Tab with no stop to go to, Space, a
    // letter, a lone Shift or Alt), over a host's window or in one: the host's widgets never get them.
    if (!of(parentWidget())) {
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}

bool ViewController::focusNextPrevChild(bool next) {
    QWidget* focused = QApplication::focusWidget();
    // Qt asks for the next control as well when the focused one hides or is disabled.
    const bool handingOn = focused && isAncestorOf(focused) && (!focused->isVisible() || !focused->isEnabled());
    // A Tab typed on a host's control whose keys go on to the flow moves along the flow's own
    // controls: the window's chain runs from the host's control, to the same stop each time.
    QWidget* holder = HostFocusStop::keysHolder();
    if (holder != focused && !of(parentWidget()) && isAncestorOf(holder)) return moveFocusWithin(this, next);
    if (!presenting_ && !handingOn) return QWidget::focusNextPrevChild(next);
    const bool outermost = presenting_ || !of(parentWidget());
    // A control of a screen that stays hands the keys to the screen's next control; a control
    // around the screens (the bar's), and a screen that went, to the screen that comes.
    if ((!handingOn || !outermost) && moveFocusWithin(this, next)) return true;
    // Tab stays inside what is presented: with one stop or none it stays where it is, as the key
    // stops at this controller (keyPressEvent) rather than go on to the host's window.
    if (!handingOn) return false;
    if (!outermost) return of(parentWidget())->focusNextPrevChild(next); // on to the screen around
    // Never along the window's chain, which leads a flow shown beside the host's controls into them.
    if (!isVisible()) return false;
    if (topScreen() != this) giveKeysToTopScreen(true);
    else if (!moveFocusWithin(this, next)) setFocus(Qt::OtherFocusReason);
    return true;
}

ViewController* ViewController::topScreen() {
    for (auto* inner : findChildren<ViewController*>())
        if (inner->isVisible() && of(inner->parentWidget()) == this) return inner;
    return this;
}

void ViewController::giveKeysToTopScreen(bool whenShown) {
    if (whenShown) {
        // The screen that comes shows after the one that goes has hidden: the flow holds the keys
        // until then, and they go to the screen once the change is over, unless the change already
        // gave them to it.
        setFocus(Qt::OtherFocusReason);
        QTimer::singleShot(0, this, [this] { giveKeysToTopScreen(false); });
        return;
    }
    if (!isVisible()) return;
    QWidget* focused = QApplication::focusWidget();
    if (focused && focused != this && !isAncestorOf(focused)) return; // a sheet or an alert has them
    ViewController* top = topScreen();
    if (focused && focused != this && (focused == top || top->isAncestorOf(focused))) return;
    if (!moveFocusWithin(top, true)) top->setFocus(Qt::OtherFocusReason);
}

void ViewController::takeKeysOnActivation() {
    // The window is active and Qt is about to give the keys back to its last focused control. While
    // the window was not active a screen change moved none (Qt follows focus only in the active
    // window), so that control may be gone from sight: Qt would then take the window's first
    // control, the host's under or beside the flow. The flow's top screen takes them instead, unless
    // something presented over the flow is the one to.
    if (of(parentWidget()) || !isVisible() || !presentedOver().isEmpty()) return;
    QWidget* last = window()->focusWidget();
    // A flow shown beside the host's controls leaves a host's control that has them where it is
    // (HostFocusStop takes them back when the host's code put them there); a presented flow covers
    // them, and takes the keys from any, back to its control that had them.
    const bool covered = presentingViewController() && !belongsTo(this, last);
    if (last && last->isVisible() && last->isEnabled() && !covered) return;
    if (covered) takeKeysBack();
    else giveKeysToTopScreen(false);
}

void ViewController::takeKeysBack() {
    // The last control of the flow that setFocus() was called on, whatever took them since.
    QWidget* had = focusWidget();
    const bool usable = had && (had == this || isAncestorOf(had)) && had->isVisible() && had->isEnabled();
    if (usable) {
        // Not as Tab gives them, which would select a field's text for the next key to replace.
        had->setFocus(Qt::OtherFocusReason);
        return;
    }
    ViewController* top = topScreen();
    if (!moveFocusWithin(top, true)) top->setFocus(Qt::OtherFocusReason);
}

QAbstractButton* ViewController::focusedButton() const {
    auto* button = qobject_cast<QAbstractButton*>(HostFocusStop::keysHolder());
    return button && isAncestorOf(button) && button->isEnabled() ? button : nullptr;
}

void ViewController::keepFocus(QWidget* old, QWidget* now) {
    if (now || !old || !isVisible() || !isAncestorOf(old)) return;
    // Qt moves the keys on when a control hides or is disabled itself; it leaves none when the
    // control is deleted or disabled with what holds it. Looked at once the change is over.
    QPointer<QWidget> gone = old;
    QPointer<ViewController> screen = of(old->parentWidget());
    QTimer::singleShot(0, this, [this, gone, screen] {
        if (gone && gone->isVisible() && gone->isEnabled()) return; // let go on purpose
        if (!isVisible() || window()->focusWidget()) return;
        if (screen && screen->isVisible() && isAncestorOf(screen) && moveFocusWithin(screen, true)) return;
        giveKeysToTopScreen(false);
    });
}

} // namespace QM::UI
