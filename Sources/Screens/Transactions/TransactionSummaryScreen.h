#pragma once

#include <memory>
#include <optional>

#include <QPointer>
#include <QWidget>

#include "Core/Subject.h"
#include "Screens/Namespace.h"
#include "Screens/Transactions/TransactionSummaryViewStore.h"

class QLabel;
class QPushButton;
class QVBoxLayout;

namespace QM::Screens {

class BannerView;
class LoadableAlertButton;
class ReceiptInputScreen;

// One payment in full, on the postsale sheet (`success`: a card in inverted colours whose
// properties unfold on "See details") or on its details screen (`details`: amount,
// properties, cancel or refund, and a banner once canceled or refunded); the receipt input
// follows when a receipt can be asked for. It changes nothing itself: receipts, cancel and
// refund go out as the details' actions.
class TransactionSummaryScreen : public QWidget {
    Q_OBJECT
public:
    TransactionSummaryScreen(std::shared_ptr<TransactionSummaryViewStore::Store> store,
                             TransactionSummaryViewStore::Configuration configuration, const QString& region,
                             QWidget* parent = nullptr);

    bool isViewingDetails() const { return isViewingDetails_; }
    ReceiptInputScreen* receiptInput() const { return receipt_; }
    // The cancel or refund button on show; none when the payment offers neither.
    LoadableAlertButton* updateButton() const;

private:
    enum class Offer { none, cancel, refund };

    void buildSuccessCard(QVBoxLayout* layout);
    void buildDetails(QVBoxLayout* layout);
    void render(const TransactionDetails::State& state);
    void renderOffer(const TransactionDetails::State& state);
    void setViewingDetails(bool viewing);
    QWidget* makeProperties(const Transaction& transaction, QWidget* parent) const;

    std::shared_ptr<TransactionSummaryViewStore::Store> store_;
    TransactionSummaryViewStore::Configuration configuration_;
    QString region_;
    bool isViewingDetails_ = false;
    Subscription subscription_;
    std::optional<Transaction> shown_;

    QWidget* bannerArea_ = nullptr;
    BannerView* banner_ = nullptr;
    QLabel* headline_ = nullptr;
    QLabel* cardText_ = nullptr;
    QLabel* date_ = nullptr;
    QPushButton* seeDetails_ = nullptr;
    QLabel* amount_ = nullptr;
    QWidget* amountArea_ = nullptr;
    QVBoxLayout* propertiesArea_ = nullptr;
    QPointer<QWidget> properties_;
    QWidget* receiptArea_ = nullptr;
    ReceiptInputScreen* receipt_ = nullptr;
    QVBoxLayout* offerArea_ = nullptr;
    QPointer<LoadableAlertButton> updateButton_;
    Offer offer_ = Offer::none;
};

} // namespace QM::Screens
