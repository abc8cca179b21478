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
#include "UI/KitLoops.h"
#include "UI/FocusTrap.h"
#include "UI/Namespace.h"
#include "UI/PlainLabel.h"
#include "UI/SystemColors.h"
#include "UI/ViewController.h"

namespace QM::UI {

namespace {

const char* const kNoAlerts = "qmNoAlerts";
// The least room an alert leaves on each side of the screen it covers.
constexpr int kSideRoom = 16;

class AlertScrim;

// The alerts on screen, oldest first. They stack: only the newest takes the keys, and the
// ones below wait for it to be answered.
QList<QPointer<AlertScrim>>& liveAlerts() {
    static QList<QPointer<AlertScrim>> alerts;
    return alerts;
}

// Whether `widget` lies in a screen that takes no more alerts, or in a sheet that one presents.
bool refusesAlerts(QWidget* widget) {
    for (QWidget* w = widget; w;) {
        if (w->property(kNoAlerts).toBool()) return true;
        auto* controller = qobject_cast<ViewController*>(w);
        w = controller && controller->presentingViewController() ? controller->presentingViewController()
                                                                 : w->parentWidget();
    }
    return false;
}

// The layer under an alert: it dims the screen, takes the clicks meant for what is behind
// and keeps Tab inside the alert. It covers the screen the alert belongs to and follows its size.
// While it is the newest, the keys typed for anything behind it reach only its alert: Escape and
// Return go to the alert's buttons, the rest is dropped, and the focus never stays behind it.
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
            if (isNewest() && isBehind(now)) giveAlertTheKeys();
        });
        // The alert goes with the screen that raised it: it never stays over the next one.
        screen_ = ViewController::of(anchor);
        if (!screen_) screen_ = anchor;
        liveAlerts().append(this);
    }
    ~AlertScrim() override { liveAlerts().removeAll(this); }

    void setAlert(QMessageBox* alert, const QString& title, const QString& message) {
        alert_ = alert;
        title_ = title;
        message_ = message;
    }
    QMessageBox* alert() const { return alert_; }
    QWidget* anchor() const { return anchor_; }

    // The newest alert still on screen.
    static AlertScrim* newest() {
        auto& alerts = liveAlerts();
        alerts.removeAll(nullptr);
        return alerts.isEmpty() ? nullptr : alerts.last().data();
    }

    // The alert is answered: the keys go to the alert below, else back to the control that had
    // them before it came, else (that control gone, as a sheet that closed under the alert) to the
    // first control of the screen the alert belongs to.
    void release(bool giveBackTheKeys) {
        if (released_) return;
        released_ = true;
        liveAlerts().removeAll(this);
        qApp->removeEventFilter(this);
        disconnect(focusGuard_);
        hide();
        if (giveBackTheKeys) {
            if (AlertScrim* below = newest()) below->giveAlertTheKeys();
            else if (canTakeTheKeys(focusBefore_)) focusBefore_->setFocus(Qt::OtherFocusReason);
            else if (screen_ && screen_->isVisible() && !moveFocusWithin(screen_, true))
                screen_->setFocus(Qt::OtherFocusReason);
        }
        KitLoops::shared().deleteWhenOut(this);
    }

    void giveAlertTheKeys() {
        if (!alert_) return;
        if (QWidget* last = alert_->focusWidget(); last && last->isVisible()) last->setFocus(Qt::OtherFocusReason);
        else if (!moveFocusWithin(alert_, true)) alert_->setFocus(Qt::OtherFocusReason);
    }

    // Centred, but never over the control the alert is about: above it when there is room, else below.
    void place() {
        if (!alert_) return;
        fit();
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
    // The kit's keys typed in the alert are the alert's: no shortcut runs on them, neither the
    // host's nor one of the screen behind.
    bool event(QEvent* event) override {
        if (event->type() == QEvent::ShortcutOverride && ViewController::isFlowKey(static_cast<QKeyEvent*>(event))) {
            event->accept();
            return true;
        }
        return QWidget::event(event);
    }
    void paintEvent(QPaintEvent*) override { QPainter(this).fillRect(rect(), QColor(0, 0, 0, 90)); }
    void mousePressEvent(QMouseEvent*) override {}

    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == parentWidget() && event->type() == QEvent::Resize) {
            setGeometry(parentWidget()->rect());
            place();
        }
        if (watched == screen_ && event->type() == QEvent::Hide && !event->spontaneous()) release(false);
        if (isKey(event->type()) && isNewest() && isBehind(target(watched))) {
            // Claimed, so that no shortcut runs on it either.
            if (event->type() == QEvent::ShortcutOverride) event->accept();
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
    // The alert keeps within the screen it covers. A title or message too wide for it (a word
    // longer than the line, as an address or a code from outside) is given in lines that fit,
    // broken where the line ends, and is still read out whole.
    void fit() {
        auto* title = alert_->findChild<QLabel*>(QStringLiteral("qt_msgbox_label"));
        auto* message = alert_->findChild<QLabel*>(QStringLiteral("qt_msgbox_informativelabel"));
        if (broken_) {
            broken_ = false;
            showTexts(title_, message_, title_);
        }
        const int excess = alert_->width() - (width() - 2 * kSideRoom);
        if (excess <= 0 || !title) return;
        broken_ = true;
        const auto fitted = [excess](QLabel* label, const QString& text) {
            const int room = std::max(label->contentsRect().width() - excess, label->fontMetrics().averageCharWidth());
            return PlainLabel::brokenToWidth(text, label->font(), room);
        };
        // The message box widens itself to its window title too.
        const QFontMetrics titleBar(QApplication::font("QMdiSubWindowTitleBar"));
        showTexts(fitted(title, title_), message && !message_.isEmpty() ? fitted(message, message_) : message_,
                  titleBar.elidedText(title_, Qt::ElideRight, std::max(0, width() - 2 * kSideRoom - 60)));
        title->setAccessibleName(title_);
        if (message) message->setAccessibleName(message_);
    }
    void showTexts(const QString& title, const QString& message, const QString& windowTitle) {
        alert_->setWindowTitle(windowTitle);
        alert_->setText(title);
        alert_->setInformativeText(message);
        for (auto* label : alert_->findChildren<QLabel*>()) label->setAccessibleName({});
    }

    static bool isKey(QEvent::Type type) {
        return type == QEvent::KeyPress || type == QEvent::KeyRelease || type == QEvent::ShortcutOverride ||
               type == QEvent::Shortcut || type == QEvent::InputMethod;
    }
    // The widget a key is meant for; a shortcut's is the widget it belongs to.
    static QWidget* target(QObject* watched) {
        if (auto* widget = qobject_cast<QWidget*>(watched)) return widget;
        return watched->isWidgetType() ? nullptr : qobject_cast<QWidget*>(watched->parent());
    }
    bool isNewest() const { return !released_ && newest() == this; }
    // A control in this window still there to type in: one of another window cannot take the
    // keys from here.
    bool canTakeTheKeys(QWidget* control) const {
        return control && control->isVisible() && control->isEnabled() && control->window() == window();
    }
    // Whether `widget` lies under this scrim, its own alert aside.
    bool covers(QWidget* widget) const {
        QWidget* host = parentWidget();
        if (!widget || !host || !alert_ || widget == alert_ || alert_->isAncestorOf(widget)) return false;
        return widget == host || host->isAncestorOf(widget);
    }
    // Whether `widget` lies behind the newest alert: under any scrim, or in an alert below it.
    bool isBehind(QWidget* widget) const {
        if (!widget || !alert_ || widget == alert_ || alert_->isAncestorOf(widget)) return false;
        for (const auto& scrim : liveAlerts()) {
            if (!scrim) continue;
            if (scrim->covers(widget)) return true;
            if (QWidget* other = scrim->alert_; other && (widget == other || other->isAncestorOf(widget))) return true;
        }
        return false;
    }

    QPointer<QWidget> anchor_;
    QPointer<QMessageBox> alert_;
    QPointer<QWidget> screen_;
    QPointer<QWidget> focusBefore_;
    QMetaObject::Connection focusGuard_;
    QString title_;
    QString message_;
    bool broken_ = false;
    bool released_ = false;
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

bool Alert::canShow(QWidget* parent) { return parent && !refusesAlerts(parent); }

void Alert::endAllOver(QWidget* screen) {
    if (!screen) return;
    screen->setProperty(kNoAlerts, true);
    // Newest first, so that none of them hands the keys to one about to go.
    const auto alerts = liveAlerts();
    for (auto it = alerts.rbegin(); it != alerts.rend(); ++it) {
        AlertScrim* scrim = *it;
        if (!scrim || !refusesAlerts(scrim->anchor())) continue;
        QMessageBox* box = scrim->alert();
        scrim->release(false);
        // Closed as no choice: none of its handlers runs.
        if (box) box->done(QDialog::Rejected);
    }
}

QMessageBox* Alert::show(QWidget* parent, const QString& title, const QString& message, QList<Action> actions) {
    if (!canShow(parent)) return nullptr;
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
    // A title or message may carry outside words: shown as written (the message's own label too).
    box->setTextFormat(Qt::PlainText);
    if (auto* informative = box->findChild<QLabel*>(QStringLiteral("qt_msgbox_informativelabel")))
        informative->setTextFormat(Qt::PlainText);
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
    scrim->setAlert(box, title, message);
    scrim->show();
    scrim->raise();
    box->show();
    scrim->place();
    if (QPushButton* initial = box->defaultButton()) initial->setFocus(Qt::OtherFocusReason);
    else scrim->giveAlertTheKeys();
    return box;
}

} // namespace QM::UI
