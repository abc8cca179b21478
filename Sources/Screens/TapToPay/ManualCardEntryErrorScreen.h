#pragma once

#include "Screens/Namespace.h"
#include "UI/ViewController.h"

namespace QM::Screens {

// Shown when the keyed card's path ends in an error; the flow's back button leaves it.
class ManualCardEntryErrorScreen : public UI::ViewController {
    Q_OBJECT
public:
    explicit ManualCardEntryErrorScreen(QWidget* parent = nullptr);
};

} // namespace QM::Screens
