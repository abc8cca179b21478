#pragma once

#include <Quillmark/Style.h>

#include "Screens/Namespace.h"
#include "Screens/TapToPay/OnboardingViewStore.h"
#include "UI/ViewController.h"

class QLabel;
class QPushButton;

namespace QM::Screens {

// The end of the road for a merchant who is not enabled: a contact line that dials the support
// number and a help button to the support centre. The flow's close button ends the flow.
class NotEnabledScreen : public UI::ViewController {
    Q_OBJECT
public:
    NotEnabledScreen(std::shared_ptr<OnboardingViewStore::Store> store, const Style& style, QWidget* parent = nullptr);

    // The contact text: the number in the link colour between two runs in the secondary colour.
    static QString contactText(const Style& style, const QColor& secondary);

private:
    std::shared_ptr<OnboardingViewStore::Store> store_;
};

} // namespace QM::Screens
