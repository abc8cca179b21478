#pragma once

#include "Architecture/Navigation/Navigation.h"
#include "Screens/Namespace.h"
#include "UI/ReadableColumn.h"
#include "UI/ViewController.h"

namespace QM::Screens {

// One screen of the Tap to Pay flow on the navigation stack: it carries the configuration it
// was built for (the flow controller compares stacks by it) and the screen's widget.
class ScreenViewController : public UI::ViewController {
    Q_OBJECT
public:
    ScreenViewController(Navigation::Configuration configuration, QWidget* root, QWidget* parent = nullptr);

    const Navigation::Configuration& configuration() const { return configuration_; }
    QWidget* root() const { return root_; }

    // The navigation title of the configuration; screens outside the back-navigable set hide
    // the back button whatever was set before.
    void refreshNavigationItem();

    // The widest a screen's single column grows; a wider window centres it.
    static constexpr int readableWidth = UI::ReadableColumn::width;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    const Navigation::Configuration configuration_;
    QWidget* root_;
};

} // namespace QM::Screens
