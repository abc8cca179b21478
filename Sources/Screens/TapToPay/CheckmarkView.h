#pragma once

#include <QWidget>

#include "Screens/Namespace.h"

class QVariantAnimation;

namespace QM::Screens {

// The success checkmark: a polyline that draws itself from its left end to its right end.
class CheckmarkView : public QWidget {
    Q_OBJECT
public:
    explicit CheckmarkView(QWidget* parent = nullptr);

    // Starts the stroke after `delayMs`; it takes a quarter of a second.
    void startStroke(int delayMs);
    double strokeEnd() const { return strokeEnd_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    double strokeEnd_ = 0;
};

} // namespace QM::Screens
