/*
 * Builds the charge screen: an amount entry with a decimal pad, a sales-tax toggle for this sale,
 * and buttons for a contactless or a keyed charge. Widgets send actions to the store, and the
 * store's published state drives render, which writes back the amount, the tax label and switch,
 * and opens or closes the declined sheet. Device problems come separately from DeviceStatus and
 * drive renderProblems, which enables the buttons and picks the charge button's icon and text,
 * animating a spinner through a timer while a reader is disconnected. After each button or toggle,
 * focus returns to the amount control so typed digits keep going into it.
 */
#include "Screens/Charge/PresaleScreen.h"
#include "Core/Log.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QShortcut>
#include <QTimer>
#include <QVBoxLayout>

#include "Screens/Charge/PaymentAmountControl.h"
#include "Screens/Charge/PaymentAmountView.h"
#include "Screens/Common/Spinner.h"
#include "Screens/Namespace.h"
#include "UI/Alert.h"
#include "UI/ButtonStyle.h"
#include "UI/PlainLabel.h"
#include "UI/Symbols.h"
#include "UI/SystemColors.h"
#include "UI/ToggleSwitch.h"

namespace QM::Screens {

namespace {
using Problem = DeviceStatus::DeviceProblem;
} // namespace

// Works on the decimal text so no digits are lost: rate 0.0625 becomes 6.25 after scaling by 100
// and rounding to three places, the part before the point, 6, is formatted by the locale, which
// also adds group separators to large values, and the digits after the point follow the locale's
// decimal point, giving "6.25%" in English.
QString PresaleScreen::formatPercent(const Decimal& rate, const QLocale& locale) {
    const QString plain = (rate * Decimal(100)).rounded(3, Decimal::Rounding::plain).toString();
    const qsizetype point = plain.indexOf(QLatin1Char('.'));
    const QString whole = point < 0 ? plain : plain.left(point);
    QString text = locale.toString(whole.toLongLong());
    // The whole part loses its sign when it is zero: rate -0.0025 gives "-0.25", whole "-0"
    // converts to 0 and formats as "0", so the locale's minus sign is put back by hand.
    if (whole.startsWith(QLatin1Char('-')) && !text.startsWith(locale.negativeSign()))
        text.prepend(locale.negativeSign());
    if (point >= 0) text += locale.decimalPoint() + plain.mid(point + 1);
    return text + locale.percent();
}

PresaleScreen::PresaleScreen(std::shared_ptr<PresaleViewStore::Store> store, DeclinedSheetFactory declinedSheet,
                             DeviceStatus* deviceStatus, QWidget* parent)
    : UI::ViewController(parent), store_(std::move(store)), declinedSheet_(std::move(declinedSheet)),
      deviceStatus_(deviceStatus ? deviceStatus : &DeviceStatus::shared()) {
    setObjectName(QStringLiteral("presaleScreen"));
    auto* layout = new QVBoxLayout(this);
    // The keypad's bottom row keeps clear of the window's edge; the gap above the amount gives
    // way first when the window is short.
    layout->setContentsMargins(16, 0, 16, 16);
    // With the Maximum policy and height 100, the spacer may shrink to nothing but never grows
    // past 100.
    layout->addSpacerItem(new QSpacerItem(0, 100, QSizePolicy::Minimum, QSizePolicy::Maximum));

    amount_ = new PaymentAmountView(false, this);
    layout->addWidget(amount_);
    // Every edit goes straight to the flow; render later writes the flow's amount back into the
    // view.
    connect(amount_, &PaymentAmountView::amountChanged, this,
            [this](const PaymentAmount& amount) { store_->send(TapToPay::Actions::PaymentAmountInput{amount}); });

    auto* divider = new QFrame(this);
    divider->setObjectName(QStringLiteral("divider"));
    divider->setFixedHeight(1);
    divider->setStyleSheet(QStringLiteral("background: #c6c6c8;"));
    layout->addWidget(divider);
    layout->addSpacing(24);

    taxRow_ = new QWidget(this);
    taxRow_->setObjectName(QStringLiteral("salesTaxRow"));
    auto* tax = new QVBoxLayout(taxRow_);
    tax->setContentsMargins(0, 0, 0, 24);
    auto* taxLine = new QHBoxLayout();
    taxLabel_ = new UI::PlainLabel(taxRow_);
    taxLabel_->setObjectName(QStringLiteral("salesTaxLabel"));
    taxSwitch_ = new UI::ToggleSwitch(taxRow_);
    taxSwitch_->setObjectName(QStringLiteral("salesTaxToggle"));
    taxLine->addWidget(taxLabel_, 1);
    taxLine->addWidget(taxSwitch_);
    tax->addLayout(taxLine);
    layout->addWidget(taxRow_);
    // clicked is emitted for the user's toggles and not by setChecked, so render setting the
    // switch does not send the action back.
    connect(taxSwitch_, &QAbstractButton::clicked, this, [this](bool on) {
        store_->environment().tracker.track(AnalyticsEvents::ToggledSalexTaxForThisTransaction{on});
        store_->send(TapToPay::Actions::EnableSalesTaxForThisTransaction{on});
        giveAmountTheKeys();
    });

    charge_ = new QPushButton(this);
    charge_->setObjectName(QStringLiteral("chargeButton"));
    UI::ButtonStyle::action().apply(charge_);
    QFont bold = charge_->font();
    bold.setBold(true);
    charge_->setFont(bold);
    layout->addWidget(charge_);
    connect(charge_, &QPushButton::clicked, this, [this] {
        charge(TapToPay::TransactionType::tapToPay);
        giveAmountTheKeys();
    });

    manual_ = new QPushButton(tr("Manual Card Entry"), this);
    manual_->setObjectName(QStringLiteral("manualCardEntryButton"));
    UI::ButtonStyle::tertiary(std::nullopt, QColor(Qt::gray)).apply(manual_);
    manual_->setFixedHeight(50);
    layout->addWidget(manual_);
    connect(manual_, &QPushButton::clicked, this, [this] {
        charge(TapToPay::TransactionType::manualCardEntry);
        giveAmountTheKeys();
    });
    layout->addStretch(1);
    layout->addWidget(new DecimalPad(amount_->control(), this));

    // Enter charges, as the Charge button would.
    auto* enter = new QShortcut(this);
    enter->setKeys({QKeySequence(Qt::Key_Return), QKeySequence(Qt::Key_Enter)});
    enter->setContext(Qt::WidgetWithChildrenShortcut);
    // Enter works only while focus is inside this screen, and does nothing while device problems
    // have disabled the Charge button.
    connect(enter, &QShortcut::activated, charge_, [this] {
        if (charge_->isEnabled()) charge_->click();
    });

    // Every 125 ms the spinner moves one spoke, wrapping to 0 after the last, and renderProblems
    // redraws the charge button's icon with the new frame.
    activity_ = new QTimer(this);
    activity_->setInterval(125);
    connect(activity_, &QTimer::timeout, this, [this] {
        activityStep_ = (activityStep_ + 1) % ActivityIndicator::spokes;
        renderProblems();
    });
    // Skipped when there is no status object; renderProblems then treats the device as having no
    // problems.
    if (deviceStatus_) connect(deviceStatus_, &DeviceStatus::problemsChanged, this, [this] { renderProblems(); });

    subscription_ =
        store_->statePublisher().subscribe([this](const PresaleViewStore::ViewState& state) { render(state); });
    // Sets the buttons from the current problems at once instead of waiting for the first change
    // signal.
    renderProblems();
}

PresaleScreen::~PresaleScreen() {
    // The sheet may still be on screen while this screen is torn down, so it is deleted later; the
    // QPointer is null if the sheet has already gone.
    if (declined_) declined_->deleteLater();
}

void PresaleScreen::render(const PresaleViewStore::ViewState& state) {
    amount_->setAmount(state.paymentAmountInput);

    // The tax row appears only when the merchant uses sales tax and the amount is above zero.
    taxRow_->setVisible(state.isSalesTaxEnabled && state.paymentAmountInput.decimal > Decimal(0));
    const QString percent = formatPercent(state.taxRate);
    // Tax counts only if the flow has worked out an amount and the toggle is on for this sale:
    // with 10 entered, a tax of 0.6 and rate 0.06, the label shows the 10.6 total as currency
    // followed by "with 6% sales tax"; otherwise it offers "Apply 6% sales tax".
    const bool withTax = state.salesTaxAmount && state.isSalesTaxEnabledForThisTransaction;
    taxLabel_->setText(withTax ? (state.paymentAmountInput.decimal + *state.salesTaxAmount).currencyString() +
                                     QStringLiteral(" with ") + percent + QStringLiteral(" sales tax")
                               : QStringLiteral("Apply ") + percent + QStringLiteral(" sales tax"));
    taxSwitch_->setChecked(withTax);

    showDeclinedSheet(state.isShowingTransactionDeclined);
}

void PresaleScreen::renderProblems() {
    const auto problems = deviceStatus_ ? deviceStatus_->problems() : DeviceStatus::DeviceProblems();
    // Any problem blocks the contactless charge, but keyed entry is blocked only without a
    // connection, so it stays available during a call or while the reader is away.
    charge_->setEnabled(!problems);
    manual_->setEnabled(!problems.testFlag(Problem::noConnection));
    using Symbol = UI::Symbols::Symbol;
    // The icon follows the button font's line height plus 2 pixels, and is drawn in the tertiary
    // label color when the button is disabled.
    const int side = charge_->fontMetrics().height() + 2;
    const QColor ink = charge_->isEnabled() ? QColor(Qt::white) : UI::SystemColors::tertiaryLabel();
    const qreal ratio = devicePixelRatioF();
    // The first problem that holds names itself; a waiting reader shows the activity mark.
    if (problems.testFlag(Problem::readerDisconnected)) {
        charge_->setIcon(
            QIcon(ActivityIndicator::frame(activityStep_, side, UI::SystemColors::tertiaryLabel(), ratio)));
        charge_->setText(tr("Charge"));
        // The first pass starts the frame timer; later passes come from its own ticks.
        if (!activity_->isActive()) activity_->start();
        return;
    }
    // Every other state stops the spinner.
    activity_->stop();
    // A call outranks a lost connection when both hold.
    if (problems.testFlag(Problem::ongoingCall)) {
        charge_->setIcon(QIcon(UI::Symbols::pixmap(Symbol::phoneSlash, side, ink, ratio)));
        charge_->setText(tr("End Call to Charge"));
    } else if (problems.testFlag(Problem::noConnection)) {
        charge_->setIcon(QIcon(UI::Symbols::pixmap(Symbol::wifiSlash, side, ink, ratio)));
        charge_->setText(tr("No Connection"));
    } else {
        charge_->setIcon(QIcon(UI::Symbols::pixmap(Symbol::contactlessCircleFill, side, ink, ratio)));
        charge_->setText(tr("Charge"));
    }
}

void PresaleScreen::charge(TapToPay::TransactionType type) {
    // Validity is read from the flow's state, not from the view.
    const auto& amount = store_->state().paymentAmountInput;
    if (!amount.isValid) {
        // An invalid amount sends nothing and only makes the view show why.
        amount_->setShowValidity(true);
        return;
    }
    if (type == TapToPay::TransactionType::tapToPay)
        store_->environment().tracker.track(AnalyticsEvents::TappedCharge{amount.decimal});
    else store_->environment().tracker.track(AnalyticsEvents::TappedManualEntry{});
    // The type is sent first, so the flow already holds it when the start arrives.
    store_->send(TapToPay::Actions::SetTransactionType{type});
    store_->send(TapToPay::Actions::StartTransaction{});
}

void PresaleScreen::giveAmountTheKeys() {
    // The digits typed next belong to the amount, whichever control was used last.
    if (isVisible()) amount_->control()->setFocus(Qt::OtherFocusReason);
}

// Runs each time the screen appears, and also resets the payment state, passing false for both of
// ResetPaymentState's flags.
void PresaleScreen::viewDidAppear() {
    giveAmountTheKeys();
    showTipsAlertOnce();
    store_->send(TapToPay::Actions::ResetPaymentState{false, false});
}

void PresaleScreen::showTipsAlertOnce() {
    // Only administrators see the alert, and only until the flow records it as shown.
    if (!store_->state().isAdministrator || store_->state().hasShownTipsAlert) return;
    // Over a flow that is closing it waits for the next time.
    if (!UI::Alert::canShow(this)) return;
    // Marked as shown before it is displayed, so it is not offered again whichever button closes
    // it.
    store_->send(TapToPay::Actions::TipsAlertShown{});
    tipsAlert_ = UI::Alert::show(this, tr("Tipping Now Available"), tr("Accept tips on payments made with Tap to Pay."),
                                 {{tr("View in Settings"), UI::Alert::Role::normal,
                                   [store = std::weak_ptr(store_)] {
                                       // The store is held weakly: a tap after the store is gone
                                       // does nothing, and the alert does not keep the store
                                       // alive.
                                       if (auto s = store.lock()) s->send(TapToPay::Actions::ShowSettings{});
                                   }},
                                  {tr("Close"), UI::Alert::Role::normal, [] {
                                       // Kept off the diagnostics log on purpose.
                                       Log::print(QStringLiteral("Close tapped"));
                                   }}});
}

void PresaleScreen::showDeclinedSheet(bool showing) {
    // Returns early when the sheet's presence already matches the flag or no factory was given: a
    // repeated render with the flag true while a sheet is open stops here.
    if (showing == !declined_.isNull() || !declinedSheet_) return;
    if (!showing) {
        // The sheet's dismissed handler then clears the pointer; the flag is already false by
        // then, so nothing is sent back.
        declined_->dismiss();
        return;
    }
    declined_ = declinedSheet_();
    // A factory that returns null leaves no sheet; the next render with the flag still true tries
    // again.
    if (!declined_) return;
    // A sheet closed by the user tells the flow; one closed by the flow has nothing to say.
    connect(declined_, &UI::ViewController::dismissed, this, [this] {
        // Cleared first, so a later decline can make a new sheet.
        declined_ = nullptr;
        if (store_->state().isShowingTransactionDeclined)
            store_->send(TapToPay::Actions::ShowTransactionDeclined{false});
    });
    present(declined_);
}

} // namespace QM::Screens
