#pragma once

#include <functional>
#include <memory>

#include <QPointer>

#include "Core/Subject.h"
#include "Processors/Device/DeviceStatus.h"
#include "Screens/Charge/PresaleViewStore.h"
#include "Screens/Namespace.h"
#include "UI/ViewController.h"

class QLabel;
#include <QMessageBox>
class QPushButton;
class QTimer;

namespace QM::UI {
class ToggleSwitch;
}

namespace QM::Screens {

class PaymentAmountView;

// The charge screen: the merchant types the amount, may add sales tax to this sale and
// starts the charge by card or by keyed entry. It shows the flow's state and sends its
// actions; the tip, the tax and the navigation that follows are the domain's.
class PresaleScreen : public UI::ViewController {
    Q_OBJECT
public:
    // Makes the sheet shown over the screen while a decline is shown.
    using DeclinedSheetFactory = std::function<UI::ViewController*()>;

    explicit PresaleScreen(std::shared_ptr<PresaleViewStore::Store> store, DeclinedSheetFactory declinedSheet = {},
                           DeviceStatus* deviceStatus = nullptr, QWidget* parent = nullptr);
    ~PresaleScreen() override;

    // A rate as a percentage: 0.06 is "6%", 0.0625 "6.25%".
    static QString formatPercent(const Decimal& rate, const QLocale& locale = QLocale());

protected:
    void viewDidAppear() override;

private:
    void render(const PresaleViewStore::ViewState& state);
    void renderProblems();
    void charge(TapToPay::TransactionType type);
    void giveAmountTheKeys();
    void showTipsAlertOnce();
    void showDeclinedSheet(bool showing);

    std::shared_ptr<PresaleViewStore::Store> store_;
    DeclinedSheetFactory declinedSheet_;
    QPointer<DeviceStatus> deviceStatus_;
    Subscription subscription_;

    PaymentAmountView* amount_ = nullptr;
    QWidget* taxRow_ = nullptr;
    QLabel* taxLabel_ = nullptr;
    UI::ToggleSwitch* taxSwitch_ = nullptr;
    QPushButton* charge_ = nullptr;
    QPushButton* manual_ = nullptr;
    QTimer* activity_ = nullptr;
    int activityStep_ = 0;
    QPointer<UI::ViewController> declined_;
    QPointer<QMessageBox> tipsAlert_;
};

} // namespace QM::Screens
