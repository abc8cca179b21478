#include "UI/ViewController.h"

#include <QAbstractButton>
#include <QApplication>
#include <QEvent>
#include <QKeyEvent>
#include <QKeySequence>
#include <QShowEvent>
#include <QTimer>

#include <utility>

#include "UI/Belonging.h"
#include "UI/FocusTrap.h"
#include "UI/FlowKeys.h"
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
using Keys::isEnter;
using Keys::typed;
} // namespace

ViewController::~ViewController() {
    // Our own children's focus changes while we are taken apart are no longer ours to follow.
    disconnect(focusKeeper_);
    // Nor the keys': what decides where they go reads this controller, whose part of it ends here.
    delete FlowKeys::of(this);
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
        if (FlowKeys::claim(this, key)) return true;
    }
    return QWidget::event(event);
}

void ViewController::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (!focusKeeper_ && !of(parentWidget())) {
        focusKeeper_ = connect(qApp, &QApplication::focusChanged, this,
                               [this](QWidget* old, QWidget* now) { keepFocus(old, now); });
        if (!FlowKeys::of(this)) new FlowKeys(this, [this](QWidget* to) { takeKeysBack(to); });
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
    QWidget* holder = FlowKeys::keysHolder();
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
    // (FlowKeys takes them back when the host's code put them there); a presented flow covers
    // them, and takes the keys from any, back to its current control.
    const bool covered = presentingViewController() && !belongsTo(this, last);
    if (last && last->isVisible() && last->isEnabled() && !covered) return;
    if (covered) {
        FlowKeys* keys = FlowKeys::of(this);
        takeKeysBack(keys ? keys->current() : nullptr);
    } else giveKeysToTopScreen(false);
}

void ViewController::takeKeysBack(QWidget* had) {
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
    auto* button = qobject_cast<QAbstractButton*>(FlowKeys::keysHolder());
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
