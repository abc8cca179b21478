/*
 * Builds the tip screen: the subtotal above a question, one button per preset percentage, a Custom
 * button and a No tip button, plus a hidden custom-amount entry with its own decimal pad.
 * setShowCustomTip switches between the choices and the entry, and a hide notification returns to
 * the choices. The store's state drives render, which rebuilds the percentage buttons only when
 * the presets or the subtotal change. Each preset, the add-custom-tip button and No tip send a
 * SetTipAmount action, and device problems disable them.
 */
#include "Screens/Charge/TipsScreen.h"

#include <QLabel>
#include <QPushButton>
#include <QShortcut>
#include <QVBoxLayout>

#include "Core/CurrencyFormat.h"
#include "Core/NotificationCenter.h"
#include "Screens/Charge/CustomTipEntryNotifications.h"
#include "Screens/Charge/PaymentAmountControl.h"
#include "Screens/Charge/PaymentAmountView.h"
#include "Screens/Namespace.h"
#include "UI/ButtonStyle.h"
#include "UI/PlainLabel.h"
#include "UI/SystemColors.h"

namespace QM::Screens {

namespace {
QPushButton* makeChoice(const QString& text, const char* name, const UI::ButtonStyle& look, QWidget* parent) {
    auto* button = new QPushButton(text, parent);
    button->setObjectName(QString::fromLatin1(name));
    QFont title2 = button->font();
    // Choice buttons use a font 1.4 times the default size.
    title2.setPointSizeF(title2.pointSizeF() * 1.4);
    button->setFont(title2);
    look.apply(button);
    return button;
}
} // namespace

QString TipsScreen::percentageTitle(const TipPercentage& tip, const Decimal& subtotal) {
    // Rounded up, as the domain rounds the tip it charges.
    const QString amount = CurrencyFormat::text(subtotal * tip.percentage, Decimal::Rounding::up);
    return tip.displayText + QStringLiteral(" (") + amount + QLatin1Char(')');
}

TipsScreen::TipsScreen(std::shared_ptr<TipsViewStore::Store> store, DeviceStatus* deviceStatus, QWidget* parent)
    : UI::ViewController(parent), store_(std::move(store)),
      deviceStatus_(deviceStatus ? deviceStatus : &DeviceStatus::shared()) {
    setObjectName(QStringLiteral("tipsScreen"));
    auto* layout = new QVBoxLayout(this);
    layout->setSpacing(16);
    layout->addStretch(1);

    subtotal_ = new UI::PlainLabel(this);
    subtotal_->setObjectName(QStringLiteral("tipsSubtotal"));
    subtotal_->setAlignment(Qt::AlignCenter);
    layout->addWidget(subtotal_);

    choices_ = new QWidget(this);
    choices_->setObjectName(QStringLiteral("tipChoices"));
    auto* choices = new QVBoxLayout(choices_);
    choices->setContentsMargins(0, 0, 0, 0);
    choices->setSpacing(16);
    choices->addStretch(1);
    auto* question = new UI::PlainLabel(tr("Would you like to leave a tip?"), choices_);
    question->setObjectName(QStringLiteral("tipsQuestion"));
    question->setAlignment(Qt::AlignCenter);
    choices->addWidget(question);
    percentages_ = new QVBoxLayout();
    percentages_->setSpacing(16);
    choices->addLayout(percentages_);
    custom_ = makeChoice(tr("Custom"), "customTipButton", UI::ButtonStyle::customTip(), choices_);
    choices->addWidget(custom_);
    layout->addWidget(choices_);

    customEntry_ = new QWidget(this);
    customEntry_->setObjectName(QStringLiteral("customTipEntry"));
    auto* entry = new QVBoxLayout(customEntry_);
    entry->setContentsMargins(0, 0, 0, 0);
    customAmount_ = new PaymentAmountView(true, customEntry_);
    customAmount_->setObjectName(QStringLiteral("customTipAmount"));
    auto* padded = new QVBoxLayout();
    padded->setContentsMargins(0, 15, 0, 15);
    padded->addWidget(customAmount_);
    entry->addLayout(padded);
    addCustomTip_ = makeChoice(tr("Add custom tip"), "addCustomTipButton", UI::ButtonStyle::tips(), customEntry_);
    entry->addWidget(addCustomTip_);
    layout->addWidget(customEntry_);

    noTip_ = makeChoice(tr("No tip\n"), "noTipButton", UI::ButtonStyle::noTip(), this);
    layout->addWidget(noTip_);
    layout->addStretch(1);
    // The pad types into the custom amount's control and is shown only with the entry.
    pad_ = new DecimalPad(customAmount_->control(), this);
    layout->addWidget(pad_);

    connect(customAmount_, &PaymentAmountView::amountChanged, this,
            [this](const PaymentAmount& amount) { store_->send(TapToPay::Actions::CustomTipAmountInput{amount}); });
    connect(custom_, &QPushButton::clicked, this, [this] {
        // Opening the entry resets the payment state, hides any earlier validity message and
        // announces itself through the show notification.
        store_->send(TapToPay::Actions::ResetPaymentState{false, false});
        customAmount_->setShowValidity(false);
        setShowCustomTip(true);
        NotificationCenter::defaultCenter().post(CustomTipEntryNotifications::show());
    });
    connect(addCustomTip_, &QPushButton::clicked, this, [this] {
        // The amount is read from the flow's state; an invalid one sends nothing and makes the
        // view show why.
        const auto& amount = store_->state().customTipAmountInput;
        if (!amount.isValid) {
            customAmount_->setShowValidity(true);
            return;
        }
        store_->send(TapToPay::Actions::SetTipAmount{TipAmount::customTip(amount)});
    });
    // Enter in the amount adds the tip, as the button under it would.
    auto* enter = new QShortcut(customEntry_);
    enter->setKeys({QKeySequence(Qt::Key_Return), QKeySequence(Qt::Key_Enter)});
    enter->setContext(Qt::WidgetWithChildrenShortcut);
    // The shortcut belongs to the entry, so Enter works only while focus is inside it, and does
    // nothing while device problems disable the add button.
    connect(enter, &QShortcut::activated, addCustomTip_, [this] {
        if (addCustomTip_->isEnabled()) addCustomTip_->click();
    });
    connect(noTip_, &QPushButton::clicked, this,
            [this] { store_->send(TapToPay::Actions::SetTipAmount{TipAmount::none()}); });
    hideObserver_ = NotificationCenter::defaultCenter().addObserver(
        CustomTipEntryNotifications::hide(), [this](const Notification&) { setShowCustomTip(false); });
    if (deviceStatus_) connect(deviceStatus_, &DeviceStatus::problemsChanged, this, [this] { renderProblems(); });

    // The screen opens on the choices, with the entry and pad hidden.
    setShowCustomTip(false);
    subscription_ =
        store_->statePublisher().subscribe([this](const TipsViewStore::ViewState& state) { render(state); });
}

void TipsScreen::render(const TipsViewStore::ViewState& state) {
    subtotal_->setText(state.subtotal.currencyString());
    customAmount_->setAmount(state.customTipAmountInput);
    // Typing a custom amount changes only its input, so the buttons are not recreated; a new
    // subtotal changes every button's amount and does rebuild them.
    if (!shown_ || shown_->tipPercentages != state.tipPercentages || shown_->subtotal != state.subtotal)
        rebuildPercentages(state);
    shown_ = state;
}

void TipsScreen::rebuildPercentages(const TipsViewStore::ViewState& state) {
    // Deleting the old buttons also takes them out of the layout.
    qDeleteAll(percentageButtons_);
    percentageButtons_.clear();
    for (const auto& tip : state.tipPercentages) {
        auto* button =
            makeChoice(percentageTitle(tip, state.subtotal), "tipPercentageButton", UI::ButtonStyle::tips(), choices_);
        // The preset's display text is kept on the button apart from the amount in its title.
        button->setProperty("displayText", tip.displayText);
        // The percentage is captured by value, so each button keeps sending its own preset.
        connect(button, &QPushButton::clicked, this, [this, percentage = tip.percentage] {
            store_->send(TapToPay::Actions::SetTipAmount{TipAmount::percentage(percentage)});
        });
        percentages_->addWidget(button);
        percentageButtons_ << button;
    }
    // Tab follows the screen from the top: the percentages, made last, come before "Custom". Qt
    // leaves a widget that already follows round the ring, so they go after "Custom" first.
    if (!percentageButtons_.isEmpty()) {
        setTabOrder(custom_, percentageButtons_.first());
        for (qsizetype i = 1; i < percentageButtons_.size(); ++i)
            setTabOrder(percentageButtons_[i - 1], percentageButtons_[i]);
        setTabOrder(percentageButtons_.last(), custom_);
    }
    // No tip follows Custom whether or not there are presets.
    setTabOrder(custom_, noTip_);
    // New buttons start enabled, so the device problems are applied to them again.
    renderProblems();
}

void TipsScreen::renderProblems() {
    // "Custom" stays usable: it only opens the entry.
    const bool usable = !deviceStatus_ || !deviceStatus_->problems();
    for (auto* button : percentageButtons_) button->setEnabled(usable);
    addCustomTip_->setEnabled(usable);
    noTip_->setEnabled(usable);
}

void TipsScreen::setShowCustomTip(bool show) {
    showCustomTip_ = show;
    choices_->setVisible(!show);
    noTip_->setVisible(!show);
    customEntry_->setVisible(show);
    pad_->setVisible(show);
    QFont figure = PaymentAmountControl::amountFont();
    // The subtotal shrinks to 40 pixels in the secondary color while the custom entry is open, and
    // is 55 pixels in the label color otherwise.
    figure.setPixelSize(show ? 40 : 55);
    subtotal_->setFont(figure);
    QPalette palette = subtotal_->palette();
    palette.setColor(QPalette::WindowText, show ? UI::SystemColors::secondaryLabel() : UI::SystemColors::label());
    subtotal_->setPalette(palette);
    // Focus goes to the amount so typed digits land in it.
    if (show) customAmount_->control()->setFocus();
}

} // namespace QM::Screens
