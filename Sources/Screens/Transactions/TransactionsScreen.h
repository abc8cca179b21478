#pragma once

#include <memory>
#include <optional>

#include <QPoint>

#include <Quillmark/Style.h>

#include "Core/Subject.h"
#include "Screens/Namespace.h"
#include "Screens/Transactions/TransactionsViewStore.h"
#include "UI/ViewController.h"

class QAbstractScrollArea;
class QListView;
class QStackedWidget;

namespace QM::Screens {

class TransactionListModel;

class ActivityIndicator;

// The merchant's payments by day, in the order the backend sends them: a spinner while the
// first list loads, a way to try again when it fails, a word when there are none. Pulling
// the list down (or the refresh key) loads it again; a row opens the payment.
class TransactionsScreen : public UI::ViewController {
    Q_OBJECT
public:
    enum class Content { loading, failure, empty, list };

    explicit TransactionsScreen(std::shared_ptr<TransactionsViewStore::Store> store,
                                const Style& style = Style::defaultStyle(), QWidget* parent = nullptr);

    Content content() const { return content_; }
    // Loads the list again; the refresh mark stays until the answer is in.
    void refresh();
    bool isRefreshing() const { return refreshing_; }
    TransactionListModel* model() const { return model_; }
    QListView* list() const { return list_; }

protected:
    void viewDidAppear() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void render(const TransactionsViewStore::ViewState& state);
    // Opens the payment on `row`; a day's title opens nothing.
    void open(int row);
    // The list takes the keys with a payment row current, as the screen shows it.
    void giveListTheKeys();
    void trackAppearance();
    void watchPull(QAbstractScrollArea* area);

    std::shared_ptr<TransactionsViewStore::Store> store_;
    Subscription subscription_;
    Content content_ = Content::loading;
    bool refreshing_ = false;
    std::optional<QList<Transaction>> shownList_;
    // Where a pull began, while it may still become one.
    std::optional<QPoint> pullStart_;

    QStackedWidget* pages_ = nullptr;
    QWidget* loading_ = nullptr;
    QWidget* failure_ = nullptr;
    QAbstractScrollArea* empty_ = nullptr;
    QListView* list_ = nullptr;
    TransactionListModel* model_ = nullptr;
    ActivityIndicator* refreshMark_ = nullptr;
};

} // namespace QM::Screens
