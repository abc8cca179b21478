#include "UI/ViewController.h"

#include <QAbstractButton>
#include <QApplication>
#include <QEvent>
#include <QKeyEvent>
#include <QShowEvent>

#include "UI/FocusTrap.h"
#include "UI/Namespace.h"
#include "UI/NavigationController.h"

namespace QM::UI {

ViewController::ViewController(QWidget* parent) : QWidget(parent) { setAutoFillBackground(true); }

ViewController::~ViewController() {
    if (presented_) delete presented_.data();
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
    // Over a host's window the sheet leaves the flow that presents it: it keeps that flow's look.
    for (QWidget* w = this; w && w != host; w = w->parentWidget()) {
        if (w->styleSheet().isEmpty()) continue;
        if (controller->styleSheet().isEmpty()) controller->setStyleSheet(w->styleSheet());
        controller->setPalette(w->palette());
        break;
    }
    controller->setGeometry(host->rect());
    host->installEventFilter(controller);
    // The host's window does not shrink below what the presented screen needs.
    controller->hostMinimum_ = host->minimumSize();
    host->setMinimumSize(host->minimumSize().expandedTo(controller->minimumSize()));
    presented_ = controller;
    controller->presenting_ = this;
    controller->show();
    controller->raise();
    // The keys go to the sheet, not to what it covers.
    if (!controller->isAncestorOf(QApplication::focusWidget()) && !moveFocusWithin(controller, true))
        controller->setFocus(Qt::OtherFocusReason);
    if (completion) completion();
}

void ViewController::dismiss(std::function<void()> completion) {
    ViewController* target = presented_ ? presented_.data() : this;
    ViewController* presenter = target->presenting_;
    if (!presenter) {
        if (completion) completion();
        return;
    }
    if (target->presented_) target->dismiss(); // whatever it presents goes first
    presenter->presented_ = nullptr;
    target->presenting_ = nullptr;
    if (QWidget* host = target->parentWidget()) {
        host->removeEventFilter(target);
        host->setMinimumSize(target->hostMinimum_);
    }
    target->hide();
    emit target->dismissed();
    target->deleteLater();
    if (completion) completion();
}

void ViewController::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (event->spontaneous() || appeared_) return;
    viewWillAppear();
    appeared_ = true;
    viewDidAppear();
}

void ViewController::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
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
    if (event->key() == Qt::Key_Escape && presenting_ && dismissesOnEscape_) {
        dismiss();
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}

bool ViewController::focusNextPrevChild(bool next) {
    return presenting_ ? moveFocusWithin(this, next) : QWidget::focusNextPrevChild(next);
}

} // namespace QM::UI
