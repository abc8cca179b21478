#include "UI/Alert.h"

#include <QApplication>
#include <QEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QMessageBox>
#include <QPainter>
#include <QPointer>
#include <QPushButton>

#include "UI/ButtonStyle.h"
#include "UI/FocusTrap.h"
#include "UI/Namespace.h"
#include "UI/SystemColors.h"
#include "UI/ViewController.h"

namespace QM::UI {

namespace {

// The layer under an alert: it dims the screen, takes the clicks meant for what is behind
// and keeps Tab inside the alert. It covers the screen the alert belongs to and follows its size.
// While it shows, the keys typed for anything it covers reach only the alert: Escape and Return
// go to the alert's buttons, the rest is dropped, and the focus never stays behind it.
class AlertScrim : public QWidget {
public:
    AlertScrim(QWidget* host, QWidget* anchor) : QWidget(host), anchor_(anchor) {
        setObjectName(QStringLiteral("alertScrim"));
        setGeometry(host->rect());
        host->installEventFilter(this);
        focusBefore_ = QApplication::focusWidget();
        // A key sent to a control behind passes here first, whichever control has the focus; so
        // does the hiding of the screen that raised the alert.
        qApp->installEventFilter(this);
        focusGuard_ = connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) {
            if (covers(now)) giveAlertTheKeys();
        });
        // The alert goes with the screen that raised it: it never stays over the next one.
        screen_ = ViewController::of(anchor);
        if (!screen_) screen_ = anchor;
    }

    void setAlert(QWidget* alert) { alert_ = alert; }

    // The alert is answered: the keys go back where they were before it came.
    void release(bool giveBackTheKeys) {
        qApp->removeEventFilter(this);
        disconnect(focusGuard_);
        hide();
        if (giveBackTheKeys && focusBefore_ && focusBefore_->isVisible() && focusBefore_->isEnabled())
            focusBefore_->setFocus(Qt::OtherFocusReason);
        deleteLater();
    }

    void giveAlertTheKeys() {
        if (!alert_) return;
        if (QWidget* last = alert_->focusWidget(); last && last->isVisible()) last->setFocus(Qt::OtherFocusReason);
        else if (!moveFocusWithin(alert_, true)) alert_->setFocus(Qt::OtherFocusReason);
    }

    // Centred, but never over the control the alert is about: above it when there is room, else below.
    void place() {
        if (!alert_) return;
        // The alert sizes itself to its texts when it shows.
        const int height = alert_->height();
        QRect box(QPoint(std::max(0, (width() - alert_->width()) / 2), std::max(0, (this->height() - height) / 2)),
                  alert_->size());
        // A control, not a whole screen: an alert about a screen simply sits in its middle.
        if (anchor_ && anchor_ != parentWidget() && !qobject_cast<ViewController*>(anchor_.data())) {
            const QRect about(anchor_->mapTo(parentWidget(), QPoint(0, 0)), anchor_->size());
            if (box.intersects(about)) {
                if (about.top() - height - 16 >= 0) box.moveBottom(about.top() - 16);
                else box.moveTop(std::min(about.bottom() + 16, this->height() - height));
            }
        }
        alert_->move(box.topLeft());
    }

protected:
    void paintEvent(QPaintEvent*) override { QPainter(this).fillRect(rect(), QColor(0, 0, 0, 90)); }
    void mousePressEvent(QMouseEvent*) override {}

    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == parentWidget() && event->type() == QEvent::Resize) {
            setGeometry(parentWidget()->rect());
            place();
        }
        if (watched == screen_ && event->type() == QEvent::Hide && !event->spontaneous()) release(false);
        if (isKey(event->type()) && covers(target(watched))) {
            // Escape and Return answer the alert as if typed in it; nothing else gets through.
            const auto* key = event->type() == QEvent::KeyPress ? static_cast<QKeyEvent*>(event) : nullptr;
            if (key && (key->key() == Qt::Key_Escape || key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter)) {
                giveAlertTheKeys();
                QKeyEvent again(QEvent::KeyPress, key->key(), key->modifiers(), key->text());
                QCoreApplication::sendEvent(alert_->focusWidget() ? alert_->focusWidget() : alert_.data(), &again);
            }
            return true;
        }
        return QWidget::eventFilter(watched, event);
    }

    bool focusNextPrevChild(bool next) override { return moveFocusWithin(this, next); }

private:
    static bool isKey(QEvent::Type type) {
        return type == QEvent::KeyPress || type == QEvent::KeyRelease || type == QEvent::ShortcutOverride ||
               type == QEvent::Shortcut || type == QEvent::InputMethod;
    }
    // The widget a key is meant for; a shortcut's is the widget it belongs to.
    static QWidget* target(QObject* watched) {
        if (auto* widget = qobject_cast<QWidget*>(watched)) return widget;
        return watched->isWidgetType() ? nullptr : qobject_cast<QWidget*>(watched->parent());
    }
    // Whether `widget` lies behind the alert.
    bool covers(QWidget* widget) const {
        QWidget* host = parentWidget();
        if (!widget || !host || !alert_ || widget == alert_ || alert_->isAncestorOf(widget)) return false;
        return widget == host || host->isAncestorOf(widget);
    }

    QPointer<QWidget> anchor_;
    QPointer<QWidget> alert_;
    QPointer<QWidget> screen_;
    QPointer<QWidget> focusBefore_;
    QMetaObject::Connection focusGuard_;
};

// The screen an alert covers: the outermost screen (view controller) that holds `parent`,
// which keeps the kit's style sheet; the window when there is none.
QWidget* hostFor(QWidget* parent) {
    QWidget* host = nullptr;
    for (QWidget* w = parent; w; w = w->parentWidget()) {
        if (qobject_cast<ViewController*>(w)) host = w;
        if (w->isWindow()) break;
    }
    return host ? host : parent->window();
}

} // namespace

QMessageBox* Alert::show(QWidget* parent, const QString& title, const QString& message, QList<Action> actions) {
    auto* scrim = new AlertScrim(hostFor(parent), parent);
    auto* box = new QMessageBox(scrim);
    // Drawn in the window, over the dimmed screen, rather than as a window of its own.
    box->setWindowFlags(Qt::Widget);
    box->setObjectName(QStringLiteral("alert"));
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setAttribute(Qt::WA_StyledBackground);
    box->setStyleSheet(QStringLiteral("QMessageBox#alert { background: white; border-radius: 14px; }"
                                      "QLabel#qt_msgbox_label { font-weight: bold; }"));
    box->setWindowTitle(title);
    box->setText(title);
    box->setInformativeText(message);
    if (actions.isEmpty()) actions.append(Action{QStringLiteral("OK"), Role::cancel, {}});
    QPushButton* preferred = nullptr;
    QPushButton* cancel = nullptr;
    QPushButton* last = nullptr;
    for (const auto& action : actions) {
        const auto role = action.role == Role::cancel        ? QMessageBox::RejectRole
                          : action.role == Role::destructive ? QMessageBox::DestructiveRole
                                                             : QMessageBox::AcceptRole;
        QPushButton* button = box->addButton(action.title, role);
        button->setObjectName(QStringLiteral("alertAction"));
        // Cancel and the ordinary choices in the kit's colour; only the destructive one is red.
        ButtonStyle::tertiary(action.role == Role::destructive ? std::optional(SystemColors::red()) : std::nullopt)
            .apply(button);
        button->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
        button->setMinimumWidth(button->fontMetrics().horizontalAdvance(action.title) + 32);
        if (action.role == Role::normal && !preferred) preferred = button;
        if (action.role == Role::cancel) cancel = button;
        if (action.role != Role::destructive) last = button;
        QObject::connect(button, &QPushButton::clicked, box, [handler = action.handler] {
            if (handler) handler();
        });
    }
    // Enter never runs the destructive choice, and Escape takes the way out.
    if (QPushButton* initial = preferred ? preferred : cancel) box->setDefaultButton(initial);
    if (QPushButton* out = cancel ? cancel : last) box->setEscapeButton(out);
    // The screen is clear again, and the keys back where they were, the moment a choice is made.
    QObject::connect(box, &QDialog::finished, scrim, [scrim] { scrim->release(true); });
    // It goes with the control or screen it is about.
    QObject::connect(parent, &QObject::destroyed, scrim, &QObject::deleteLater);
    scrim->setAlert(box);
    scrim->show();
    scrim->raise();
    box->show();
    scrim->place();
    if (QPushButton* initial = box->defaultButton()) initial->setFocus(Qt::OtherFocusReason);
    else scrim->giveAlertTheKeys();
    return box;
}

} // namespace QM::UI
