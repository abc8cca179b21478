#include "UI/HostFocusStop.h"

#include <QApplication>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QTimer>
#include <QScopedValueRollback>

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
    case QEvent::KeyPress: {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (event->spontaneous() && (key == Qt::Key_Tab || key == Qt::Key_Backtab)) merchantMoves();
        break;
    }
    case QEvent::MouseButtonPress:
        // Seen first on its way to the window, before Qt gives the pressed control the keys.
        if (event->spontaneous()) merchantMoves();
        // The merchant chose the host's control, whether the window was active yet or not.
        if (watched->isWidgetType() && isHostsUnderFlow(static_cast<QWidget*>(watched))) leftWithKeys_ = false;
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

bool HostFocusStop::isHostsUnderFlow(const QWidget* widget) const {
    return widget && flow_->isVisible() && widget->window() == flow_->window() && !isKits(widget);
}

void HostFocusStop::focusChanged(QWidget* old, QWidget* now) {
    if (takingBack_ || !isHostsUnderFlow(now) || ViewController::of(flow_->parentWidget()) ||
        !flow_->presentedOver().isEmpty())
        return;
    const Qt::FocusReason reason = now == cameIn_ ? reason_ : Qt::OtherFocusReason;
    bool take = false;
    if (flow_->presentingViewController()) take = true; // covered: no press or Tab of the merchant's reaches it
    else if (reason == Qt::ActiveWindowFocusReason) take = std::exchange(leftWithKeys_, false);
    else
        take = belongsTo(flow_, old) &&
               !(merchantMoving_ &&
                 (reason == Qt::MouseFocusReason || reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason));
    if (!take) return;
    const QScopedValueRollback busy(takingBack_, true);
    // A host may delete the flow as its control lets go of the keys: what is under this call stays
    // until it has returned.
    const KitLoops::Holding holding;
    takeBack_();
}

} // namespace QM::UI
