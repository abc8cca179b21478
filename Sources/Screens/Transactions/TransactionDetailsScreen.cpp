#include "Screens/Transactions/TransactionDetailsScreen.h"

#include <QMouseEvent>
#include <QScrollArea>
#include <QVBoxLayout>

#include "Screens/Namespace.h"
#include "Screens/Transactions/TransactionSummaryScreen.h"

namespace QM::Screens {

TransactionDetailsScreen::TransactionDetailsScreen(std::shared_ptr<TransactionSummaryViewStore::Store> store,
                                                   const QString& region, QWidget* parent)
    : UI::ViewController(parent), store_(std::move(store)) {
    setObjectName(QStringLiteral("transactionDetailsScreen"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* scroll = new QScrollArea(this);
    scroll->setObjectName(QStringLiteral("transactionDetailsScroll"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // A page, not a stop: Tab goes from control to control, and the page follows.
    scroll->setFocusPolicy(Qt::NoFocus);
    summary_ =
        new TransactionSummaryScreen(store_, TransactionSummaryViewStore::Configuration::details, region, scroll);
    scroll->setWidget(summary_);
    // A tap on the summary's background lands on the scroll view's page.
    scroll->viewport()->installEventFilter(this);
    summary_->installEventFilter(this);
    layout->addWidget(scroll);
}

void TransactionDetailsScreen::viewDidDisappear() { store_->send(TransactionDetails::Actions::OnDisappear{}); }

void TransactionDetailsScreen::mousePressEvent(QMouseEvent* event) {
    // A tap outside the receipt field closes its keyboard.
    closeKeyboard();
    UI::ViewController::mousePressEvent(event);
}

bool TransactionDetailsScreen::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::MouseButtonPress) closeKeyboard();
    return UI::ViewController::eventFilter(watched, event);
}

} // namespace QM::Screens
