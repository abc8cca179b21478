#pragma once

#include <memory>

#include "Screens/Namespace.h"
#include "Screens/Transactions/TransactionSummaryViewStore.h"
#include "UI/ViewController.h"

namespace QM::Screens {

class TransactionSummaryScreen;

// A payment opened from the list: its summary in a scroll view. Leaving the screen tells
// the flow, which lets the payment go.
class TransactionDetailsScreen : public UI::ViewController {
    Q_OBJECT
public:
    TransactionDetailsScreen(std::shared_ptr<TransactionSummaryViewStore::Store> store, const QString& region,
                             QWidget* parent = nullptr);
    TransactionSummaryScreen* summary() const { return summary_; }

protected:
    void viewDidDisappear() override;
    void mousePressEvent(QMouseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    std::shared_ptr<TransactionSummaryViewStore::Store> store_;
    TransactionSummaryScreen* summary_ = nullptr;
};

} // namespace QM::Screens
