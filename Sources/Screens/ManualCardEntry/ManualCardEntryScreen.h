#pragma once

#include <memory>

#include <QPointer>

#include "Architecture/ManualCardEntry/CardScannerCoordinator.h"
#include "Architecture/ManualCardEntry/CardValidationErrors.h"
#include "Core/Subject.h"
#include "Screens/ManualCardEntry/ManualCardEntryViewStore.h"
#include "Screens/Namespace.h"
#include "UI/ViewController.h"

class QLabel;
class QPushButton;

namespace QM::Processors {
class DeviceStatus;
} // namespace QM::Processors

namespace QM::Screens {

class CardComponentField;
class CardScannerScreen;

// The card form: the merchant keys in (or scans) the payer's card; Charge hands it to the
// flow's store. The typed values stay here, so a failed attempt comes back to them.
class ManualCardEntryScreen : public UI::ViewController {
    Q_OBJECT
public:
    ManualCardEntryScreen(std::shared_ptr<Screens::ManualCardEntryViewStore::Store> store, DeviceStatus& deviceStatus,
                          QWidget* parent = nullptr);
    explicit ManualCardEntryScreen(std::shared_ptr<Screens::ManualCardEntryViewStore::Store> store,
                                   QWidget* parent = nullptr);
    ~ManualCardEntryScreen() override;

    CardFormFields fields() const;
    CardValidationErrors validationErrors() const { return validationErrors_; }
    // The scanner sheet's result: name, number and expiry replaced by what was found.
    void handleScan(const ScannedCard& card);
    CardScannerScreen* cardScanner() const;

protected:
    void viewWillAppear() override;
    void viewDidAppear() override;

private:
    void validate();
    void charge();
    void showCardScanner();
    void updateChargeButton();

    std::shared_ptr<Screens::ManualCardEntryViewStore::Store> store_;
    DeviceStatus& deviceStatus_;
    Subscription subscription_;
    Screens::ManualCardEntryViewStore::ViewState viewState_;
    QList<CardComponentField*> fields_;
    QLabel* nameHint_ = nullptr; // shown while the name holds what could be a card number
    QPushButton* chargeButton_ = nullptr;
    QWidget* toolbarSlot_ = nullptr;
    QPointer<CardScannerScreen> scanner_;
    CardValidationErrors validationErrors_ = CardValidationErrors::incomplete;
};

} // namespace QM::Screens
