#pragma once

#include <QString>

#include "Screens/Namespace.h"
#include "UI/ViewController.h"

class QLabel;

namespace QM::Screens {

// Tells the merchant that this device cannot run the feature; Close dismisses it. The texts
// depend on where it was launched from.
class UnsupportedScreen : public UI::ViewController {
    Q_OBJECT
public:
    enum class LaunchSource { tapToPay, webFeature };

    explicit UnsupportedScreen(LaunchSource launchSource, QWidget* parent = nullptr);

    LaunchSource launchSource() const { return launchSource_; }

    struct Texts {
        QString title;
        QString message;
    };
    // For a web feature, by the device model identifier.
    static Texts texts(LaunchSource launchSource, const QString& modelIdentifier);

    void dismissView();

private:
    LaunchSource launchSource_;
};

} // namespace QM::Screens
