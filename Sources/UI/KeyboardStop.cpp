#include "UI/KeyboardStop.h"

#include <QEvent>
#include <QKeyEvent>
#include <QPainter>
#include <QScrollArea>
#include <QStyleOption>

#include "UI/Namespace.h"
#include "UI/StyleSheet.h"

namespace QM::UI {

KeyboardStop* KeyboardStop::install(QWidget* target, std::function<void()> press) {
    return new KeyboardStop(target, std::move(press));
}

KeyboardStop::KeyboardStop(QWidget* target, std::function<void()> press) : QWidget(target), press_(std::move(press)) {
    setObjectName(QStringLiteral("focusRing"));
    StyleSheet::setLook(this, "focusRing");
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
    setFocusPolicy(Qt::NoFocus);
    // A click leaves the keyboard where it was, as on the kit's buttons; Tab reaches it.
    target->setFocusPolicy(Qt::TabFocus);
    target->installEventFilter(this);
    setGeometry(target->rect());
    hide();
}

bool KeyboardStop::eventFilter(QObject* watched, QEvent* event) {
    auto* target = parentWidget();
    if (watched != target) return QWidget::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::Resize: setGeometry(target->rect()); break;
    case QEvent::FocusIn:
        raise(); // over what the target shows, also children added after it
        show();
        // The stop with the keys is in sight, whichever way the keys came to it.
        for (QWidget* w = target->parentWidget(); w; w = w->parentWidget())
            if (auto* area = qobject_cast<QScrollArea*>(w)) area->ensureWidgetVisible(target, 0, 0);
        break;
    case QEvent::FocusOut: hide(); break;
    case QEvent::KeyPress: {
        const auto* key = static_cast<QKeyEvent*>(event);
        const bool pressKey =
            key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter || key->key() == Qt::Key_Space;
        if (pressKey && !key->isAutoRepeat() &&
            !(key->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))) {
            if (press_) press_();
            return true;
        }
        break;
    }
    default: break;
    }
    return QWidget::eventFilter(watched, event);
}

void KeyboardStop::paintEvent(QPaintEvent*) {
    // The ring is the kit's sheet's, in the host's colours (a palette does not reach under a sheet).
    QStyleOption option;
    option.initFrom(this);
    QPainter painter(this);
    style()->drawPrimitive(QStyle::PE_Widget, &option, &painter, this);
}

} // namespace QM::UI
