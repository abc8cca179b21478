#pragma once

#include <functional>

#include <QWidget>

#include "UI/Namespace.h"

namespace QM::UI {

// Makes a widget that is pressed with the mouse (a cell, a tile) a stop of the Tab chain as the
// kit's buttons are: it shows the kit's ring over its children while it has the keys, and
// Return, Enter or Space press it. The ring is a child of the widget, which owns it.
class KeyboardStop : public QWidget {
    Q_OBJECT
public:
    static KeyboardStop* install(QWidget* target, std::function<void()> press);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    KeyboardStop(QWidget* target, std::function<void()> press);

    std::function<void()> press_;
};

} // namespace QM::UI
