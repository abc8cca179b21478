#pragma once

#include <optional>

#include <QProgressBar>

#include "UI/Namespace.h"

class QPropertyAnimation;

namespace QM::UI {

// A determinate bar in the host's progress colours (the track falls back to the
// system's); it moves to each new fraction with an animation.
class WorkingProgressBar : public QProgressBar {
    Q_OBJECT
public:
    static constexpr int resolution = 1000;

    explicit WorkingProgressBar(QWidget* parent = nullptr);

    // A fraction from 0 to 1; none (an indeterminate task) draws an empty bar.
    void setFraction(std::optional<double> fraction);
    double fraction() const { return double(value()) / resolution; }
    // Where the bar is heading.
    double targetFraction() const { return double(target_) / resolution; }

private:
    QPropertyAnimation* animation_ = nullptr;
    int target_ = 0;
};

} // namespace QM::UI
