#pragma once

#include <QObject>

#include "SupportScreens/Namespace.h"

class QWidget;

namespace QM::SupportScreens {

// Fades a widget in from transparent, `delayMs` after it is shown, over `durationMs`,
// at each time it is shown.
class FadeIn : public QObject {
    Q_OBJECT
public:
    static FadeIn* apply(QWidget* widget, int delayMs, int durationMs);
    qreal opacity() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    FadeIn(QWidget* widget, int delayMs, int durationMs);
    void start();

    QWidget* widget_;
    int delayMs_;
    int durationMs_;
};

} // namespace QM::SupportScreens
