/*
 * Shows a card read as either a spinner with progress text or an error text with Try Again. The
 * constructor lays out the widgets and subscribes to the view store's state. Each state reaches
 * display, and Try Again sends RetryTransaction back through the same store.
 */
#include "Screens/TapToPay/TapToPayScreen.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "Screens/Common/Spinner.h"
#include "Screens/Namespace.h"
#include "UI/PlainLabel.h"
#include "UI/StyleSheet.h"

namespace QM::Screens {

TapToPayScreen::TapToPayScreen(std::shared_ptr<TapToPayViewStore::Store> store, QWidget* parent)
    : UI::ViewController(parent), store_(std::move(store)) {
    setObjectName(QStringLiteral("tapToPayScreen"));
    auto* layout = new QVBoxLayout(this);
    layout->addStretch();
    text_ = new UI::PlainLabel(this);
    text_->setObjectName(QStringLiteral("tapToPayText"));
    text_->setAlignment(Qt::AlignCenter);
    text_->setWordWrap(true);
    layout->addWidget(text_);
    spinner_ = new ActivityIndicator(this);
    spinner_->setObjectName(QStringLiteral("tapToPaySpinner"));
    layout->addWidget(spinner_, 0, Qt::AlignHCenter);
    tryAgain_ = new QPushButton(QStringLiteral("Try Again"), this);
    tryAgain_->setObjectName(QStringLiteral("tapToPayTryAgain"));
    // A plain button in the accent colour.
    UI::StyleSheet::setLook(tryAgain_, "link");
    // RetryTransaction is the only action this view store allows.
    connect(tryAgain_, &QPushButton::clicked, this, [this] { store_->send(TapToPay::Actions::RetryTransaction{}); });
    layout->addWidget(tryAgain_, 0, Qt::AlignHCenter);
    layout->addStretch();
    // Kept in a member, so updates keep reaching display while the screen is alive.
    subscription_ =
        store_->stateSubject().subscribe([this](const TapToPayViewStore::ViewState& state) { display(state); });
}

void TapToPayScreen::display(const TapToPayViewStore::ViewState& state) {
    // Exactly one of the spinner and Try Again is shown: an error shows Try Again, and no error
    // shows the spinner.
    if (state.error) {
        text_->setText(QStringLiteral("Tap to Pay failed with error ") + *state.error);
        spinner_->setVisible(false);
        tryAgain_->setVisible(true);
        return;
    }
    text_->setText(QStringLiteral("Tap to Pay in progress…"));
    spinner_->setVisible(true);
    tryAgain_->setVisible(false);
}

} // namespace QM::Screens
