#include "UI/HostFocusStop.h"

#include <QApplication>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QScopedValueRollback>
#include <QTimer>

#include <memory>
#include <utility>

#include "UI/Belonging.h"
#include "UI/KitLoops.h"
#include "UI/Namespace.h"
#include "UI/ViewController.h"

namespace QM::UI {

HostFocusStop::HostFocusStop(ViewController* flow, std::function<void()> takeBack)
    : QObject(flow), flow_(flow), takeBack_(std::move(takeBack)) {
    setObjectName(name());
    qApp->installEventFilter(this);
    connect(qApp, &QApplication::focusChanged, this, &HostFocusStop::focusChanged);
}

QString HostFocusStop::name() { return QStringLiteral("hostFocusStop"); }

bool HostFocusStop::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
    case QEvent::FocusIn:
        if (watched->isWidgetType()) {
            cameIn_ = static_cast<QWidget*>(watched);
            reason_ = static_cast<QFocusEvent*>(event)->reason();
        }
        break;
    case QEvent::WindowDeactivate:
        // Sent while the focus is still where the merchant left it.
        if (watched == flow_) leftWithKeys_ = belongsTo(flow_, QApplication::focusWidget());
        break;
    case QEvent::ShortcutOverride:
        // Qt asks the receiver of a key sent on for its override once more, and takes the host's
        // shortcuts on a refusal: the flow was asked already, with the key's own override.
        if (routedTo() && watched == routedTo() && event != routedOverride()) {
            event->accept();
            return true;
        }
        if (routesKeysOf(watched)) return routeKey(event);
        break;
    case QEvent::KeyRelease:
    case QEvent::InputMethod:
        if (routesKeysOf(watched)) return routeKey(event);
        break;
    case QEvent::KeyPress: {
        if (routesKeysOf(watched)) return routeKey(event);
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (event->spontaneous() && (key == Qt::Key_Tab || key == Qt::Key_Backtab)) merchantMoves();
        break;
    }
    case QEvent::MouseButtonPress:
        // Seen first on its way to the window, before Qt gives the pressed control the keys.
        if (event->spontaneous()) merchantMoves();
        // The merchant chose the host's control, whether the window was active yet or not.
        if (watched->isWidgetType() && isHostsUnderFlow(static_cast<QWidget*>(watched))) {
            leftWithKeys_ = false;
            // A press on the control the host holds the keys on (on a part of it, a text area's
            // page, or on a control that hands it the keys) makes them the merchant's there.
            auto* pressed = static_cast<QWidget*>(watched);
            if (event->spontaneous() && fought_ &&
                (pressed == fought_ || fought_->isAncestorOf(pressed) || pressed->focusProxy() == fought_))
                fought_ = nullptr;
        }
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

void HostFocusStop::merchantMoves() {
    if (std::exchange(merchantMoving_, true)) return;
    // The focus a press or Tab moves has moved once its delivery returns, before the next turn.
    QTimer::singleShot(0, this, [this] { merchantMoving_ = false; });
}

QPointer<QWidget>& HostFocusStop::routedTo() {
    static QPointer<QWidget> to; // the main thread's: keys come to no other
    return to;
}

const QEvent*& HostFocusStop::routedOverride() {
    static const QEvent* override = nullptr;
    return override;
}

bool HostFocusStop::routesKeysOf(const QObject* watched) const {
    QWidget* focus = QApplication::focusWidget();
    if (watched != focus || !guards(focus)) return false;
    return flow_->presentingViewController() || focus == fought_;
}

QWidget* HostFocusStop::keysHolder() { return routedTo() ? routedTo().data() : QApplication::focusWidget(); }

bool HostFocusStop::routeKey(QEvent* event) {
    // The flow's control that last had the keys, else the flow: where the keys would be taken back to.
    QWidget* had = flow_->focusWidget();
    QWidget* to = had && belongsTo(flow_, had) && had->isVisible() && had->isEnabled() ? had : flow_;
    const std::unique_ptr<QEvent> copy(event->clone());
    const bool override = event->type() == QEvent::ShortcutOverride;
    whileBusy(
        [&] {
            const QScopedValueRollback asking(routedOverride(), override ? copy.get() : routedOverride());
            QCoreApplication::sendEvent(to, copy.get());
        },
        to);
    // Whatever the flow made of it, no shortcut of the host's runs on the key.
    if (override) event->accept();
    return true;
}

bool HostFocusStop::whileBusy(const std::function<void()>& call, QWidget* to) {
    // A host may delete the flow, and this guard with it, inside the call: what is under the call
    // stays until it has returned, and nothing of the guard's is touched after a deletion.
    QPointer<HostFocusStop> alive = this;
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

bool HostFocusStop::isHostsUnderFlow(const QWidget* widget) const {
    return widget && flow_->isVisible() && widget->window() == flow_->window() && !isKits(widget);
}

bool HostFocusStop::guards(const QWidget* widget) const {
    return isHostsUnderFlow(widget) && !ViewController::of(flow_->parentWidget()) && flow_->presentedOver().isEmpty();
}

void HostFocusStop::focusChanged(QWidget* old, QWidget* now) {
    if (takingBack_ || !guards(now)) return;
    const Qt::FocusReason reason = now == cameIn_ ? reason_ : Qt::OtherFocusReason;
    bool take = false;
    if (flow_->presentingViewController()) take = true; // covered: no press or Tab of the merchant's reaches it
    else if (reason == Qt::ActiveWindowFocusReason) take = std::exchange(leftWithKeys_, false);
    else if (merchantMoving_ &&
             (reason == Qt::MouseFocusReason || reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason))
        fought_ = nullptr; // the merchant's choice: the control is the merchant's to type in
    else take = belongsTo(flow_, old) || now == fought_;
    if (!take) return;
    // Called from a copy: the flow that holds the original may go inside the call.
    const auto takeBack = takeBack_;
    if (!whileBusy(takeBack)) return;
    // A host whose code puts the keys back on its control as they leave it keeps the focus there:
    // the keys typed on it go on to the flow instead.
    if (QApplication::focusWidget() == now) fought_ = now;
}

} // namespace QM::UI
