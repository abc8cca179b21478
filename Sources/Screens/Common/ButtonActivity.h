#pragma once

#include <QObject>

#include "Screens/Namespace.h"

class QAbstractButton;
class QTimer;

namespace QM::Screens {

// The turning activity mark as a button's icon while the button's operation runs, so a
// label such as "Sending…" never sits still through a slow answer.
class ButtonActivity : public QObject {
    Q_OBJECT
public:
    explicit ButtonActivity(QAbstractButton* button);

    // Starting sets the icon at once; stopping leaves the icon for the caller to set.
    void setRunning(bool running);
    bool isRunning() const;

private:
    void draw();

    QAbstractButton* button_;
    QTimer* timer_ = nullptr;
    int step_ = 0;
};

} // namespace QM::Screens
