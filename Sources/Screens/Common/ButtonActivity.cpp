#include "Screens/Common/ButtonActivity.h"

#include <QAbstractButton>
#include <QTimer>

#include "Screens/Common/Spinner.h"
#include "Screens/Namespace.h"

namespace QM::Screens {

ButtonActivity::ButtonActivity(QAbstractButton* button) : QObject(button), button_(button) {
    timer_ = new QTimer(this);
    timer_->setInterval(1000 / ActivityIndicator::spokes);
    connect(timer_, &QTimer::timeout, this, [this] {
        step_ = (step_ + 1) % ActivityIndicator::spokes;
        draw();
    });
}

void ButtonActivity::setRunning(bool running) {
    if (running == isRunning()) return;
    if (!running) {
        timer_->stop();
        return;
    }
    step_ = 0;
    draw();
    timer_->start();
}

bool ButtonActivity::isRunning() const { return timer_->isActive(); }

void ButtonActivity::draw() {
    const QColor ink = button_->palette().color(QPalette::ButtonText);
    const QPixmap frame =
        ActivityIndicator::frame(step_, button_->fontMetrics().height(), ink, button_->devicePixelRatioF());
    // The button is disabled while its operation runs: the mark keeps its ink instead of the
    // grey that Qt would make of it.
    QIcon icon;
    icon.addPixmap(frame, QIcon::Normal);
    icon.addPixmap(frame, QIcon::Disabled);
    button_->setIcon(icon);
}

} // namespace QM::Screens
