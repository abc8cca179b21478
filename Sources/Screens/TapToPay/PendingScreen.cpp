/*
 * Builds a page that says, centred and word-wrapped, that the named screen is not in this build.
 * The name also goes into the object name as "pendingScreen." plus the name, so each such page can
 * be told apart.
 */
#include "Screens/TapToPay/PendingScreen.h"

#include <QLabel>
#include <QVBoxLayout>

#include "Screens/Namespace.h"
#include "UI/PlainLabel.h"

namespace QM::Screens {

PendingScreen::PendingScreen(const QString& name, QWidget* parent) : UI::ViewController(parent) {
    setObjectName(QStringLiteral("pendingScreen.") + name);
    auto* layout = new QVBoxLayout(this);
    auto* text = new UI::PlainLabel(QStringLiteral("The %1 screen is not part of this build yet.").arg(name), this);
    text->setAlignment(Qt::AlignCenter);
    text->setWordWrap(true);
    layout->addWidget(text);
}

} // namespace QM::Screens
