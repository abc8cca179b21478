#pragma once

#include <random>
#include <vector>

#include <QColor>
#include <QElapsedTimer>
#include <QTimer>
#include <QWidget>

#include "Screens/Namespace.h"

namespace QM::Screens {

// Falling confetti, drawn by us: pieces are born at the top at `birthRate` per second, in the
// particle colour with its hue varied by up to a quarter turn, and tumble down out of sight.
class ConfettiView : public QWidget {
    Q_OBJECT
public:
    explicit ConfettiView(QWidget* parent = nullptr);

    void setParticleColor(const QColor& color) { color_ = color; }
    QColor particleColor() const { return color_; }
    void setBirthRate(double perSecond);
    double birthRate() const { return birthRate_; }
    std::size_t liveParticles() const { return particles_.size(); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    struct Particle {
        QPointF position;
        QPointF velocity;
        double angle = 0;
        double spin = 0;
        QColor color;
    };
    void step();

    QColor color_ = QColor(0x00, 0x7a, 0xff);
    double birthRate_ = 0;
    double owed_ = 0;
    std::vector<Particle> particles_;
    std::mt19937 random_{20260101};
    QTimer frame_;
    QElapsedTimer sinceLast_;
};

} // namespace QM::Screens
