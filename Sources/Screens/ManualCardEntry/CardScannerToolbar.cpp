#include "Screens/ManualCardEntry/CardScannerToolbar.h"

#include <QHBoxLayout>
#include <QPointer>
#include <QToolButton>

#include "Core/SettingsTable.h"
#include "Platform/CameraTextScanner/CameraTextScanner.h"
#include "Screens/Namespace.h"

namespace QM::Screens {

bool isCameraUsageDescribed() {
    static const bool described = !SettingsTable::cameraUsageDescription.value().trimmed().isEmpty() &&
                                  CameraTextScanner::shared()->isSupported();
    return described;
}

CardScannerToolbar* CardScannerToolbar::shared() {
    // A form that goes away takes the bar out of its layout first; should the bar be
    // destroyed anyway, the next form gets a new one.
    static QPointer<CardScannerToolbar> toolbar;
    if (!toolbar) toolbar = new CardScannerToolbar;
    return toolbar;
}

CardScannerToolbar::CardScannerToolbar(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("cardScannerToolbar"));
    auto* layout = new QHBoxLayout(this);
    if (!isCameraUsageDescribed()) return;
    auto* button = new QToolButton(this);
    button->setObjectName(QStringLiteral("scanCardButton"));
    button->setText(tr(" Scan Card with Camera"));
    button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    layout->addStretch();
    layout->addWidget(button);
    layout->addStretch();
    connect(button, &QToolButton::clicked, this, &CardScannerToolbar::scanCard);
}

void CardScannerToolbar::scanCard() {
    if (scanAction) scanAction();
}

} // namespace QM::Screens
