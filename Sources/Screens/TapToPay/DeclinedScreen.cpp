#include "Screens/TapToPay/DeclinedScreen.h"

#include <QLabel>
#include <QVBoxLayout>

#include "Screens/Namespace.h"
#include "SupportScreens/Common/MessageActionView.h"

namespace QM::Screens {

QString DeclinedViewStore::message(const TapToPay::State& state) {
    if (const auto& code = state.responseCode) {
        const bool approved = (code->fiservCode() && code->fiservCode()->code == FiservResponseCode::approved) ||
                              (code->expressCode() && code->expressCode()->code == ExpressResponseCode::approved);
        return approved ? QStringLiteral("The transaction was approved.")
                        : QStringLiteral("The transaction failed. Please try an alternate card or digital wallet.");
    }
    if (state.manualCardEntryError && state.manualCardEntryError->kind == ManualCardEntryError::Kind::timeout)
        return QStringLiteral("The server took too long to respond. Please try the charge again.");
    return QStringLiteral("Please try the charge again.");
}

DeclinedScreen::DeclinedScreen(std::shared_ptr<DeclinedViewStore::Store> store, QWidget* parent)
    : UI::ViewController(parent), store_(std::move(store)) {
    setObjectName(QStringLiteral("declinedScreen"));
    // The card fills the screen: its icon near the top, its button at the bottom edge.
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* card = new SupportScreens::MessageActionView(
        QStringLiteral("There was a problem with this charge."), QString(),
        SupportScreens::MessageActionView::SourceDomain::transactionDeclined,
        SupportScreens::MessageActionView::Action{QStringLiteral("Try Again"), [this] { tryAgain(); }});
    layout->addWidget(card);
    auto* text = card->findChild<QLabel*>(QStringLiteral("messageText"));
    subscription_ = store_->stateSubject().subscribe(
        [text](const DeclinedViewStore::ViewState& state) { text->setText(state.message); });
}

void DeclinedScreen::tryAgain() {
    store_->send(TapToPay::Actions::ShowTransactionDeclined{false});
    // Read again: hiding the sheet may have changed what the state holds.
    const bool startOver = store_->state().hasResponseCode;
    store_->send(TapToPay::Actions::ResetPaymentState{startOver, startOver});
}

} // namespace QM::Screens
