#include "Screens/TapToPay/ConfettiView.h"

#include <cmath>

#include <QPainter>

#include "Screens/Namespace.h"

namespace QM::Screens {

ConfettiView::ConfettiView(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("confettiView"));
    setAttribute(Qt::WA_TransparentForMouseEvents);
    frame_.setInterval(16);
    connect(&frame_, &QTimer::timeout, this, &ConfettiView::step);
}

void ConfettiView::setBirthRate(double perSecond) {
    birthRate_ = perSecond;
    if (birthRate_ > 0 && isVisible() && !frame_.isActive()) {
        sinceLast_.start();
        frame_.start();
    }
}

void ConfettiView::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (birthRate_ > 0 || !particles_.empty()) {
        sinceLast_.start();
        frame_.start();
    }
}

void ConfettiView::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    frame_.stop(); // no work while nobody sees it
}

void ConfettiView::step() {
    const double dt = std::min(0.1, sinceLast_.restart() / 1000.0);
    std::uniform_real_distribution<double> unit(0, 1);
    owed_ += birthRate_ * dt;
    while (owed_ >= 1) {
        owed_ -= 1;
        Particle p;
        p.position = QPointF(unit(random_) * width(), -10);
        p.velocity = QPointF((unit(random_) - 0.5) * 60, 80 + unit(random_) * 120);
        p.angle = unit(random_) * 360;
        p.spin = (unit(random_) - 0.5) * 720;
        const float hue = float(std::fmod(color_.hueF() + (unit(random_) - 0.5) * 0.5 + 1.0, 1.0));
        p.color = QColor::fromHsvF(hue, std::max(0.5f, color_.saturationF()), std::max(0.6f, color_.valueF()));
        particles_.push_back(p);
    }
    for (auto& p : particles_) {
        p.position += p.velocity * dt;
        p.angle += p.spin * dt;
    }
    std::erase_if(particles_, [this](const Particle& p) { return p.position.y() > height() + 20; });
    if (particles_.empty() && birthRate_ <= 0) frame_.stop();
    update();
}

void ConfettiView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    for (const auto& p : particles_) {
        painter.save();
        painter.translate(p.position);
        painter.rotate(p.angle);
        painter.setBrush(p.color);
        painter.drawRect(QRectF(-4, -2, 8, 4));
        painter.restore();
    }
}

} // namespace QM::Screens
