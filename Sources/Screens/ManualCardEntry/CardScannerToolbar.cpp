#include "Screens/ManualCardEntry/CardScannerToolbar.h"

#include <QHBoxLayout>
#include <QPointer>
#include <QPushButton>

#include "Core/SettingsTable.h"
#include "Platform/CameraTextScanner/CameraTextScanner.h"
#include "Screens/Namespace.h"
#include "UI/StyleSheet.h"
#include "UI/SystemColors.h"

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
    auto* button = new QPushButton(tr(" Scan Card with Camera"), this);
    button->setObjectName(QStringLiteral("scanCardButton"));
    // A bar item in the label's colour rather than the accent.
    UI::StyleSheet::setLook(button, "toolbar");
    button->setStyleSheet(
        QStringLiteral("QPushButton { color: %1; }").arg(UI::StyleSheet::color(UI::SystemColors::label())));
    layout->addStretch();
    layout->addWidget(button);
    layout->addStretch();
    connect(button, &QPushButton::clicked, this, &CardScannerToolbar::scanCard);
}

void CardScannerToolbar::scanCard() {
    if (scanAction) scanAction();
}

} // namespace QM::Screens
