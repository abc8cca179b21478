#include "Screens/Transactions/ReceiptInputScreen.h"

#include <QApplication>

#include <QPushButton>
#include <QVBoxLayout>

#include "Screens/Common/ButtonActivity.h"
#include "Screens/Namespace.h"
#include "Screens/Transactions/EmailOrPhoneTextField.h"
#include "Screens/Transactions/TransactionSymbols.h"
#include "UI/ButtonStyle.h"
#include "UI/ErrorText.h"
#include "UI/Refit.h"
#include "UI/StyleSheet.h"
#include "UI/Symbols.h"
#include "UI/SystemColors.h"

namespace QM::Screens {

ReceiptInputScreen::ReceiptInputScreen(std::shared_ptr<ReceiptInputViewStore::Store> store,
                                       TransactionSummaryViewStore::Configuration configuration, const QString& region,
                                       std::function<void()> onDone, QWidget* parent)
    : QWidget(parent), store_(std::move(store)), configuration_(configuration), onDone_(std::move(onDone)) {
    setObjectName(QStringLiteral("receiptInput"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);

    visible_ = new QWidget(this);
    auto* column = new QVBoxLayout(visible_);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    auto* messageArea = new QWidget(visible_);
    messageArea->setFixedHeight(18);
    auto* messageLayout = new QVBoxLayout(messageArea);
    messageLayout->setContentsMargins(0, 0, 0, 0);
    message_ = new UI::ErrorText(QString(), messageArea);
    message_->setObjectName(QStringLiteral("receiptValidation"));
    messageLayout->addWidget(message_);
    column->addWidget(messageArea);
    field_ = new EmailOrPhoneTextField(region, visible_);
    column->addWidget(field_);
    send_ = new QPushButton(visible_);
    send_->setObjectName(QStringLiteral("sendReceiptButton"));
    sendActivity_ = new ButtonActivity(send_);
    column->addWidget(send_);
    skip_ = new QPushButton(tr("Skip"), visible_);
    skip_->setObjectName(QStringLiteral("skipReceiptButton"));
    UI::ButtonStyle::tertiary(std::nullopt, QColor(Qt::gray)).apply(skip_);
    skip_->setVisible(configuration_ == TransactionSummaryViewStore::Configuration::success);
    column->addWidget(skip_);
    layout->addWidget(visible_);

    done_ = new QPushButton(tr("Done"), this);
    done_->setObjectName(QStringLiteral("receiptDoneButton"));
    UI::ButtonStyle::action().apply(done_);
    auto* doneArea = new QVBoxLayout();
    doneArea->setContentsMargins(0, 16, 0, 0);
    doneArea->addWidget(done_);
    layout->addLayout(doneArea);

    connect(field_, &EmailOrPhoneTextField::inputChanged, this,
            [this](const EmailOrPhoneInput& input) { store_->send(Receipt::Actions::ReceiptInput{input}); });
    // The state's input is sent, not the one handed over.
    connect(field_, &EmailOrPhoneTextField::committed, this, [this] { sendReceipt(); });
    connect(send_, &QPushButton::clicked, this, [this] { sendReceipt(); });
    connect(skip_, &QPushButton::clicked, this, [this] { skip(); });
    connect(done_, &QPushButton::clicked, this, [this] {
        if (onDone_) onDone_();
    });
    subscription_ = store_->statePublisher().subscribe([this](const Receipt::State& state) { render(state); });
}

void ReceiptInputScreen::sendReceipt() {
    const Receipt::State& state = store_->state();
    if (!state.input.isValid) {
        showValidation_ = true;
        render(state);
        return;
    }
    if (state.hasSentTransactionReceipt)
        store_->environment().tracker.track(AnalyticsEvents::TappedSendAnotherReceipt{state.input.contactInfo});
    else store_->environment().tracker.track(AnalyticsEvents::TappedSendReceipt{state.input.contactInfo});
    store_->send(Receipt::Actions::SendReceiptRequest{state.transactionID});
}

void ReceiptInputScreen::skip() {
    store_->environment().tracker.track(AnalyticsEvents::TappedSkip{});
    store_->send(Receipt::Actions::HideReceiptInput{});
}

void ReceiptInputScreen::render(const Receipt::State& state) {
    // Any change of the typed contact, the clearing after a send included, takes the message away.
    if (state.input != shownInput_) showValidation_ = false;
    shownInput_ = state.input;
    field_->setInput(state.input);
    const auto view = ReceiptInputViewStore::appearance(state, configuration_, showValidation_);

    QWidget* focusBefore = QApplication::focusWidget();
    const bool hadKeys = focusBefore && isAncestorOf(focusBefore);
    const bool wasHidden = !visible_->isVisibleTo(this);
    // "Done" first: the keys of the input that goes move on to it.
    done_->setVisible(view.hidden);
    visible_->setVisible(!view.hidden);
    // "Done" in place of the input leaves the payment's card above at its own height.
    if (view.hidden != wasHidden) UI::refit(this);
    message_->setMessage(view.validationMessage);
    message_->setVisible(!view.validationMessage.isEmpty());
    field_->setEnabled(view.fieldEnabled);
    skip_->setVisible(view.showsSkip);
    skip_->setEnabled(view.skipEnabled);

    UI::ButtonStyle::secondary(view.isFailure).apply(send_);
    // Enabled first: the mark takes the text's colour of the state the button is in now.
    send_->setEnabled(view.sendEnabled);
    send_->setText(view.sendTitle);
    send_->setProperty("symbol", view.sendSymbol);
    const int side = send_->fontMetrics().height();
    const QColor ink = view.isFailure ? UI::SystemColors::red() : send_->palette().color(QPalette::ButtonText);
    QPixmap mark;
    if (view.sendSymbol == QLatin1String("checkmark"))
        mark = UI::Symbols::pixmap(UI::Symbols::Symbol::checkmark, side, ink, devicePixelRatioF());
    else if (view.sendSymbol == QLatin1String("xmark"))
        mark = UI::Symbols::pixmap(UI::Symbols::Symbol::xmark, side, ink, devicePixelRatioF());
    else if (!view.sendSymbol.isEmpty())
        mark = TransactionSymbols::pixmap(view.sendSymbol, side, ink, devicePixelRatioF());
    sendActivity_->setRunning(view.isSending);
    if (!view.isSending) send_->setIcon(mark.isNull() ? QIcon() : QIcon(mark));
    // Mark then text for the kinds of contact; text then mark for the outcome.
    send_->setLayoutDirection(view.symbolFirst || mark.isNull() ? Qt::LeftToRight : Qt::RightToLeft);
    // An outcome shows in its own colour on the button it came from, not greyed out as disabled.
    if (!mark.isNull() && !view.symbolFirst && !view.sendEnabled)
        send_->setStyleSheet(
            QStringLiteral("QPushButton:disabled { color: %1; background: %2; }")
                .arg(UI::StyleSheet::color(ink), UI::StyleSheet::color(UI::SystemColors::withOpacity(ink, 0.15))));
    // A control of the input that went handed the keys on; once "Done" takes the input's place
    // they go to it, unless the merchant moved them since.
    QWidget* focusNow = QApplication::focusWidget();
    if (hadKeys && focusNow != focusBefore) {
        handedOn_ = true;
        handedTo_ = focusNow; // none: the screen places them itself
    }
    if (view.hidden && handedOn_ && (!handedTo_ || focusNow == handedTo_) && done_->isVisible())
        done_->setFocus(Qt::OtherFocusReason);
    if (view.hidden) handedOn_ = false;
}

} // namespace QM::Screens
