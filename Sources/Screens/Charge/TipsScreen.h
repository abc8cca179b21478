#pragma once

#include <memory>

#include <QList>
#include <QPointer>

#include "Core/Subject.h"
#include "Processors/Device/DeviceStatus.h"
#include "Screens/Charge/TipsViewStore.h"
#include "Screens/Namespace.h"
#include "UI/ViewController.h"

class QLabel;
class QPushButton;
class QVBoxLayout;

namespace QM::Screens {

class PaymentAmountView;

// Asks the payer for a tip between the amount and the card read: one button per
// percentage the merchant set, a custom amount, or no tip. Every choice ends in the
// flow's `setTipAmount`; what follows is the domain's.
class TipsScreen : public UI::ViewController {
    Q_OBJECT
public:
    explicit TipsScreen(std::shared_ptr<TipsViewStore::Store> store, DeviceStatus* deviceStatus = nullptr,
                        QWidget* parent = nullptr);

    bool isShowingCustomTip() const { return showCustomTip_; }
    // A percentage button's text: "15% ($1.51)", the amount rounded up to whole cents.
    static QString percentageTitle(const TipPercentage& tip, const Decimal& subtotal);

private:
    void render(const TipsViewStore::ViewState& state);
    void rebuildPercentages(const TipsViewStore::ViewState& state);
    void renderProblems();
    void setShowCustomTip(bool show);

    std::shared_ptr<TipsViewStore::Store> store_;
    QPointer<DeviceStatus> deviceStatus_;
    Subscription subscription_;
    Subscription hideObserver_;
    bool showCustomTip_ = false;

    QLabel* subtotal_ = nullptr;
    QWidget* choices_ = nullptr;
    QVBoxLayout* percentages_ = nullptr;
    QList<QPushButton*> percentageButtons_;
    QPushButton* custom_ = nullptr;
    QWidget* customEntry_ = nullptr;
    PaymentAmountView* customAmount_ = nullptr;
    QPushButton* addCustomTip_ = nullptr;
    QPushButton* noTip_ = nullptr;
    QWidget* pad_ = nullptr;
    std::optional<TipsViewStore::ViewState> shown_;
};

} // namespace QM::Screens
