#pragma once

#include "Screens/Namespace.h"
#include "UI/ViewController.h"

namespace QM::Screens {

// A placeholder for a screen of the flow that this build does not have yet: it names the
// screen, so the flow can still be walked through.
class PendingScreen : public UI::ViewController {
    Q_OBJECT
public:
    explicit PendingScreen(const QString& name, QWidget* parent = nullptr);
};

} // namespace QM::Screens
