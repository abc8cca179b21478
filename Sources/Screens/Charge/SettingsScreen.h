#pragma once

#include <memory>

#include "Core/Subject.h"
#include "Screens/Charge/SettingsViewStore.h"
#include "Screens/Namespace.h"
#include "UI/ViewController.h"

namespace QM::UI {
class ErrorText;
class ToggleSwitch;
} // namespace QM::UI

namespace QM::Screens {

class PercentTextField;

// Tips and sales tax on or off, and the sales-tax rate. Every change goes to the flow,
// which applies it at once and stores it on the backend.
class SettingsScreen : public UI::ViewController {
    Q_OBJECT
public:
    explicit SettingsScreen(std::shared_ptr<SettingsViewStore::Store> store, QWidget* parent = nullptr);

protected:
    void viewDidAppear() override;

private:
    void render(const SettingsViewStore::ViewState& state);

    std::shared_ptr<SettingsViewStore::Store> store_;
    Subscription subscription_;
    UI::ToggleSwitch* tips_ = nullptr;
    UI::ToggleSwitch* salesTax_ = nullptr;
    QWidget* taxRateRow_ = nullptr;
    PercentTextField* taxRate_ = nullptr;
    QWidget* saving_ = nullptr;
    UI::ErrorText* saveFailed_ = nullptr;
};

} // namespace QM::Screens
