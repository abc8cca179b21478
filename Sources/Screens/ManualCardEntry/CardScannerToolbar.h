#pragma once

#include <functional>

#include <QWidget>

#include "Screens/Namespace.h"

namespace QM::Screens {

// Whether the camera card scanner is offered: the host declares why it uses the camera
// (setting "camera_usage_description") and this device can recognise text. Judged once per
// process.
bool isCameraUsageDescribed();

// The bar with the "Scan Card with Camera" button that goes with the card form's name,
// number and expiry fields. Empty where the scanner is not offered. The form shown last
// decides what the button does.
class CardScannerToolbar : public QWidget {
    Q_OBJECT
public:
    static CardScannerToolbar* shared();

    std::function<void()> scanAction;
    void scanCard();

private:
    explicit CardScannerToolbar(QWidget* parent = nullptr);
};

} // namespace QM::Screens
