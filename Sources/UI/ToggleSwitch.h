#pragma once

#include <QAbstractButton>

#include "UI/Namespace.h"

namespace QM::UI {

// An on/off switch drawn in the host's accent (the palette's highlight colour).
class ToggleSwitch : public QAbstractButton {
    Q_OBJECT
public:
    explicit ToggleSwitch(QWidget* parent = nullptr);
    QSize sizeHint() const override { return {51, 31}; }

protected:
    void paintEvent(QPaintEvent* event) override;
};

} // namespace QM::UI
