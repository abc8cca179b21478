#include "Screens/TapToPay/ManualCardEntryErrorScreen.h"

#include <QLabel>
#include <QVBoxLayout>

#include "Screens/Namespace.h"
#include "UI/PlainLabel.h"

namespace QM::Screens {

ManualCardEntryErrorScreen::ManualCardEntryErrorScreen(QWidget* parent) : UI::ViewController(parent) {
    setObjectName(QStringLiteral("manualCardEntryErrorScreen"));
    auto* layout = new QVBoxLayout(this);
    auto* text = new UI::PlainLabel(QStringLiteral("Manual card entry error"), this);
    text->setAlignment(Qt::AlignCenter);
    layout->addWidget(text);
}

} // namespace QM::Screens
