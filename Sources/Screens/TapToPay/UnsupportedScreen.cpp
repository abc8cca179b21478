/*
 * Shows a close button, an image and a title with a message explaining why the feature cannot run
 * here. The texts depend on the launch source and on the device model. A Tap to Pay launch always
 * gets the device-or-OS message. Otherwise a model in the updatable list gets the OS-version
 * message, and any other model gets the device message. Close dismisses the enclosing navigation
 * controller when there is one, and the screen itself when there is not.
 */
#include "Screens/TapToPay/UnsupportedScreen.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "Platform/Device/DeviceInfo.h"
#include "Processors/Device/DeviceDescription.h"
#include "Processors/Device/DeviceType.h"
#include "Screens/Common/BarButton.h"
#include "Screens/Namespace.h"
#include "UI/NavigationController.h"
#include "UI/PlainLabel.h"
#include "UI/Symbols.h"

namespace QM::Screens {

namespace {
// Models that run the web features once their system is new enough.
bool isUpdatableModel(const QString& modelIdentifier) {
    // Built once. Membership is checked by device description, so an identifier first goes through
    // DeviceType and deviceDescription.
    static const QList<DeviceDescription> models{DeviceDescription::iPhone11,
                                                 DeviceDescription::iPhone11Pro,
                                                 DeviceDescription::iPhone11ProMax,
                                                 DeviceDescription::iPhoneXS,
                                                 DeviceDescription::iPhoneXSMax,
                                                 DeviceDescription::iPhoneXR,
                                                 DeviceDescription::iPhoneX,
                                                 DeviceDescription::iPhone8,
                                                 DeviceDescription::iPhone8Plus,
                                                 DeviceDescription::iPhone7,
                                                 DeviceDescription::iPhone7Plus,
                                                 DeviceDescription::iPhone6s,
                                                 DeviceDescription::iPhone6sPlus,
                                                 DeviceDescription::iPhoneSE1stGeneration,
                                                 DeviceDescription::iPhoneSE2ndGeneration,
                                                 DeviceDescription::iPodTouch7thGeneration};
    const auto type = DeviceType::fromIdentifier(modelIdentifier);
    // An unknown identifier is not updatable, so it falls through to the device message.
    if (!type) return false;
    const auto model = deviceDescription(*type);
    // A type without a description also counts as not updatable.
    return model && models.contains(*model);
}
} // namespace

UnsupportedScreen::Texts UnsupportedScreen::texts(LaunchSource launchSource, const QString& modelIdentifier) {
    // The launch source is checked before the model, so for Tap to Pay the model identifier is
    // never looked at.
    if (launchSource == LaunchSource::tapToPay)
        return {QStringLiteral("Your device or iOS version isn't supported."),
                QStringLiteral("Tap to Pay can only be used on an iPhone XS or newer, running iOS 16.7 or later.")};
    if (isUpdatableModel(modelIdentifier))
        return {QStringLiteral("Your iOS version isn't supported"),
                QStringLiteral("This feature can only be used on iOS 14 or newer")};
    return {QStringLiteral("Your device isn't supported"),
            QStringLiteral("This feature can only be used on an iPhone 6s or newer")};
}

UnsupportedScreen::UnsupportedScreen(LaunchSource launchSource, QWidget* parent)
    : UI::ViewController(parent), launchSource_(launchSource) {
    setObjectName(QStringLiteral("unsupportedScreen"));
    // Set in the constructor, so the screen has Close whether or not it is pushed.
    setLeftBarItems({new BarButton(QStringLiteral("Close"), QStringLiteral("closeButton"), [this] { dismissView(); })});

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(10, 36, 10, 10);
    layout->setSpacing(0);
    auto* image = new UI::PlainLabel(this);
    image->setObjectName(QStringLiteral("unsupportedImage"));
    image->setFixedSize(95, 56);
    image->setAlignment(Qt::AlignCenter);
    // The kit's one Tap to Pay mark, tinted with the text colour.
    image->setPixmap(UI::Symbols::pixmap(UI::Symbols::Symbol::tapToPayIcon, 56, palette().color(QPalette::WindowText),
                                         devicePixelRatioF()));
    layout->addWidget(image, 0, Qt::AlignHCenter);
    layout->addSpacing(100);

    // Read once when the screen is built; a later change of model or launch source does not update
    // the texts.
    const Texts chosen = texts(launchSource, DeviceInfo::modelIdentifier());
    auto* title = new UI::PlainLabel(chosen.title, this);
    title->setObjectName(QStringLiteral("unsupportedTitle"));
    QFont titleFont = title->font();
    titleFont.setPixelSize(30);
    titleFont.setBold(true);
    title->setFont(titleFont);
    auto* message = new UI::PlainLabel(chosen.message, this);
    message->setObjectName(QStringLiteral("unsupportedMessage"));
    QFont messageFont = message->font();
    messageFont.setPixelSize(16);
    message->setFont(messageFont);
    // Both labels are centred and wrap, so long messages break within the 10-point side margins.
    for (auto* label : {title, message}) {
        label->setAlignment(Qt::AlignCenter);
        label->setWordWrap(true);
    }
    layout->addWidget(title);
    layout->addSpacing(48);
    layout->addWidget(message);
    layout->addStretch();
}

void UnsupportedScreen::dismissView() {
    // Presented inside a navigation stack: the stack goes with it.
    UI::ViewController* presented =
        navigationController() ? static_cast<UI::ViewController*>(navigationController()) : this;
    presented->dismiss();
}

} // namespace QM::Screens
