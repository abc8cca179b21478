#pragma once

#include <QPointer>

#include "Screens/Common/LoadableButton.h"
#include "Screens/Namespace.h"

#include <QMessageBox>

namespace QM::Screens {

// A red loadable button that asks first: a tap opens a confirmation whose destructive
// button alone runs the caller's action.
class LoadableAlertButton : public LoadableButton {
    Q_OBJECT
public:
    struct Alert {
        QString title;
        QString buttonTitle;
        QString message;
    };

    LoadableAlertButton(Titles titles, Alert alert, std::function<void()> alertAction, QWidget* parent = nullptr);

    bool isPresenting() const { return !alert_.isNull(); }
    QMessageBox* presentedAlert() const { return alert_; }

private:
    void present();

    Alert texts_;
    std::function<void()> alertAction_;
    QPointer<QMessageBox> alert_;
};

} // namespace QM::Screens
