/*
 * Sets up a screen that hosts one widget, filling it with no margins, on the system background
 * colour. The hosted widget is reparented to the screen, so Qt deletes it along with the screen.
 */
#include "Screens/Common/WorkingHostingController.h"

#include <QVBoxLayout>

#include "Screens/Namespace.h"
#include "UI/SystemColors.h"

namespace QM::Screens {

WorkingHostingController::WorkingHostingController(QWidget* content, QWidget* parent)
    : UI::ViewController(parent), content_(content) {
    setObjectName(QStringLiteral("workingHostingController"));
    QPalette background = palette();
    background.setColor(QPalette::Window, UI::SystemColors::background());
    setPalette(background);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // A null content leaves an empty screen showing only the background.
    if (content) {
        content->setParent(this);
        // A content taller than the screen is cut off rather than stretching it.
        content->setMinimumSize(0, 0);
        // Ignored size policies drop the content's size hints from the layout, so the screen's
        // size decides the content's.
        content->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
        layout->addWidget(content);
    }
}

} // namespace QM::Screens
