#include "Screens/Common/ButtonActivity.h"

#include <QAbstractButton>
#include <QTimer>

#include "Screens/Common/Spinner.h"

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
    button_->setIcon(
        QIcon(ActivityIndicator::frame(step_, button_->fontMetrics().height(), ink, button_->devicePixelRatioF())));
}

} // namespace QM::Screens
