/*
 * Builds the card form: five fields (name, number, expiry, CVV, ZIP) in a scrolling column, a slot
 * that borrows the shared scanner bar while the form is shown, and a Charge button. Each edit
 * revalidates the fields and refreshes the button, whose label, mark and enabled state also follow
 * the device's connection and the store's total. Charge sends the typed values to the store, with
 * the number cut down to digits. The scanner sheet is made on demand; its result fills name,
 * number and expiry before the sheet is dismissed.
 */
#include "Screens/ManualCardEntry/ManualCardEntryScreen.h"
#include "Core/Log.h"

#include <QApplication>
#include <QFrame>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QShortcut>
#include <QVBoxLayout>

#include "Processors/Device/DeviceStatus.h"
#include "Screens/ManualCardEntry/CardComponentField.h"
#include "Screens/ManualCardEntry/CardScannerScreen.h"
#include "Screens/ManualCardEntry/CardScannerToolbar.h"
#include "Screens/Namespace.h"
#include "UI/Alert.h"
#include "UI/ButtonStyle.h"
#include "UI/FlowKeys.h"
#include "UI/FocusTrap.h"
#include "UI/PlainLabel.h"
#include "UI/ScrollingContent.h"
#include "UI/Symbols.h"

namespace QM::Screens {

namespace {

using Component = CardComponentField::Component;

QLabel* centredLabel(const QString& text, const char* name, QWidget* parent) {
    auto* label = new UI::PlainLabel(text, parent);
    label->setObjectName(QString::fromLatin1(name));
    label->setAlignment(Qt::AlignCenter);
    label->setWordWrap(true);
    return label;
}

// Keeps only the ASCII digits 0 to 9, so "4242 4242-4242" becomes "424242424242"; text without
// digits gives an empty string.
QString digitsOnly(const QString& text) {
    QString digits;
    for (QChar c : text) {
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9')) digits.append(c);
    }
    return digits;
}

} // namespace

ManualCardEntryScreen::ManualCardEntryScreen(std::shared_ptr<Screens::ManualCardEntryViewStore::Store> store,
                                             QWidget* parent)
    : ManualCardEntryScreen(std::move(store), DeviceStatus::shared(), parent) {}

ManualCardEntryScreen::ManualCardEntryScreen(std::shared_ptr<Screens::ManualCardEntryViewStore::Store> store,
                                             DeviceStatus& deviceStatus, QWidget* parent)
    : UI::ViewController(parent), store_(std::move(store)), deviceStatus_(deviceStatus) {
    setObjectName(QStringLiteral("ManualCardEntryScreen"));
    auto* content = UI::addScrollingContent(this);
    auto* layout = new QVBoxLayout(content);

    auto* title = centredLabel(tr("Card Details"), "titleLabel", content);
    QFont titleFont = title->font();
    titleFont.setBold(true);
    titleFont.setPointSizeF(titleFont.pointSizeF() * 2);
    title->setFont(titleFont);
    layout->addSpacing(20);
    layout->addWidget(title);
    layout->addWidget(centredLabel(tr("Verify and complete the card information."), "subtitleLabel", content));

    auto* fieldBox = new QWidget(content);
    auto* fieldLayout = new QVBoxLayout(fieldBox);
    fieldLayout->setSpacing(0);
    // The order here fixes the indices that fields() and handleScan rely on: 0 name, 1 number, 2
    // expiry, 3 CVV, 4 ZIP.
    for (const Component component :
         {Component::name, Component::cardNumber, Component::expiration, Component::cvv, Component::zip}) {
        // fields_ is empty only on the first pass, so a divider goes between fields but never
        // above the first.
        if (!fields_.isEmpty()) {
            auto* divider = new QFrame(fieldBox);
            divider->setFrameShape(QFrame::HLine);
            fieldLayout->addWidget(divider);
        }
        auto* field = new CardComponentField(component, fieldBox);
        connect(field, &QLineEdit::textChanged, this, &ManualCardEntryScreen::validate);
        fieldLayout->addWidget(field);
        fields_.append(field);
        // The hint sits directly under the name field and stays hidden until validate() reports a
        // name error.
        if (component == Component::name) {
            // Says what is wrong without repeating what was typed.
            nameHint_ = new UI::PlainLabel(tr("A name, not a card number"), fieldBox);
            nameHint_->setObjectName(QStringLiteral("cardholderNameHint"));
            nameHint_->setWordWrap(true);
            nameHint_->hide();
            fieldLayout->addWidget(nameHint_);
        }
    }
    layout->addWidget(fieldBox);

    // The scanner's bar goes with the fields it fills (name, number, expiry).
    toolbarSlot_ = new QWidget(content);
    // A zero-margin layout of its own lets the shared bar be added and taken out without shifting
    // the rest of the form.
    toolbarSlot_->setLayout(new QVBoxLayout);
    toolbarSlot_->layout()->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(toolbarSlot_);

    chargeButton_ = new QPushButton(content);
    chargeButton_->setObjectName(QStringLiteral("chargeButton"));
    UI::ButtonStyle::action().apply(chargeButton_);
    connect(chargeButton_, &QPushButton::clicked, this, &ManualCardEntryScreen::charge);
    layout->addWidget(chargeButton_);
    layout->addStretch();

    // Enter charges a complete form; on an incomplete one it moves to the next field, round from the
    // last to the first: never along the window's chain, out to the controls of a host that shows
    // the flow beside them.
    auto* enter = new QShortcut(this);
    enter->setKeys({QKeySequence(Qt::Key_Return), QKeySequence(Qt::Key_Enter)});
    // Fires only while focus is inside this screen, so Enter pressed in a host's own controls does
    // nothing here.
    enter->setContext(Qt::WidgetWithChildrenShortcut);
    connect(enter, &QShortcut::activated, this, [this] {
        if (chargeButton_->isEnabled()) chargeButton_->click();
        else UI::moveFocusWithin(this, true);
    });

    // Seeded before subscribing, so a published state equal to this one is skipped by the equality
    // check.
    viewState_ = store_->state();
    subscription_ =
        store_->statePublisher().subscribe([this](const Screens::ManualCardEntryViewStore::ViewState& state) {
            if (state == viewState_) return;
            // The card this form handed over may have been charged, and the flow forgot it: the
            // form forgets it too, so that no press can send it again.
            const bool forgotten = viewState_.holdsTypedCard && !state.holdsTypedCard && state.outcomeUnknown;
            viewState_ = state;
            if (forgotten)
                for (auto* field : std::as_const(fields_)) field->clear();
            updateChargeButton();
        });
    // A change in connection can enable or disable Charge even when nothing was typed.
    connect(&deviceStatus_, &DeviceStatus::problemsChanged, this, &ManualCardEntryScreen::updateChargeButton);
    updateChargeButton();
}

ManualCardEntryScreen::~ManualCardEntryScreen() {
    // The bar outlives every form.
    auto* toolbar = CardScannerToolbar::shared();
    // Detaches the bar only while it is still in this form's slot, so it is not deleted with the
    // slot and a newer form that took it keeps it.
    if (toolbar->parentWidget() == toolbarSlot_) toolbar->setParent(nullptr);
}

void ManualCardEntryScreen::viewWillAppear() {
    auto* toolbar = CardScannerToolbar::shared();
    // Adding the bar to this slot reparents it here, taking it away from any earlier form.
    toolbarSlot_->layout()->addWidget(toolbar);
    toolbar->show();
    QPointer<ManualCardEntryScreen> self(this);
    // Held through a QPointer, so a press arriving after this form is gone does nothing.
    toolbar->scanAction = [self] {
        if (self) self->showCardScanner();
    };
}

void ManualCardEntryScreen::viewDidAppear() {
    // Typing starts in the form, as it does in the amount: in the field used last, at first the name.
    if (isAncestorOf(QApplication::focusWidget())) return;
    // Qt's record of it goes when the host moves the flow into another window; the flow's own stays.
    auto* field = qobject_cast<CardComponentField*>(focusWidget());
    // Falls back from Qt's record of focus to the flow's own, then to the name field; a widget
    // outside fields_ is never focused.
    if (!field || !fields_.contains(field))
        field = qobject_cast<CardComponentField*>(UI::FlowKeys::currentAround(this));
    if (!field || !fields_.contains(field)) field = fields_.first();
    field->setFocus(Qt::OtherFocusReason);
}

CardScannerScreen* ManualCardEntryScreen::cardScanner() const { return scanner_; }

CardFormFields ManualCardEntryScreen::fields() const {
    // The indices follow the construction order above.
    return {fields_[0]->text(), fields_[1]->text(), fields_[2]->text(), fields_[3]->text(), fields_[4]->text()};
}

void ManualCardEntryScreen::validate() {
    // Runs on every change of any field, including the ones handleScan makes.
    validationErrors_ = CardValidationErrors::validate(fields());
    nameHint_->setVisible(validationErrors_.contains(CardValidationErrors::name));
    updateChargeButton();
}

void ManualCardEntryScreen::updateChargeButton() {
    using Symbol = UI::Symbols::Symbol;
    // Precedence: no connection first, then incomplete fields, then any other error's message, and
    // only then the amount.
    const bool offline = deviceStatus_.problems().testFlag(DeviceStatus::DeviceProblem::noConnection);
    QString label;
    std::pair<Symbol, QString> symbol;
    if (offline) {
        label = tr("No Connection");
        symbol = {Symbol::wifiSlash, QStringLiteral("wifi.slash")};
    } else if (validationErrors_.contains(CardValidationErrors::incomplete)) {
        label = tr("Fill out all fields");
        symbol = {Symbol::keyboardFill, QStringLiteral("keyboard.fill")};
    } else if (!validationErrors_.isEmpty()) {
        label = validationErrors_.message();
        symbol = {Symbol::exclamationTriangleFill, QStringLiteral("exclamationmark.triangle.fill")};
    } else {
        // Rounds up to two places, so a total of 10.004 shows as 10.01.
        label = tr("Charge ") + viewState_.totalAmount.rounded(2, Decimal::Rounding::up).currencyString();
        symbol = {Symbol::creditcardFill, QStringLiteral("creditcard.fill")};
    }
    // Enabled only online with no validation errors at all.
    const bool enabled = validationErrors_.isEmpty() && !offline;
    chargeButton_->setText(label);
    chargeButton_->setEnabled(enabled);
    chargeButton_->setProperty("symbol", symbol.second);
    // The mark takes the label's colour, which the action look does not take from the host's style.
    const QColor ink = UI::ButtonStyle::action().appearance(Style{}, enabled, false).foreground;
    // The mark is drawn one font line high in the action style's foreground for the current
    // enabled state.
    const int side = chargeButton_->fontMetrics().height();
    chargeButton_->setIconSize(QSize(side, side));
    chargeButton_->setIcon(QIcon(UI::Symbols::pixmap(symbol.first, side, ink, devicePixelRatioF())));
}

void ManualCardEntryScreen::charge() {
    const CardFormFields typed = fields();
    store_->send(TapToPay::Actions::StartManualCardProcessor{ManualCardExpandedProcessingDetails{
        digitsOnly(typed.cardNumber), typed.cardName, typed.cardExp, typed.cardCVV, typed.cardZip}});
}

void ManualCardEntryScreen::showCardScanner() {
    // One sheet at a time; scanner_ is a QPointer, so it turns null once the sheet is destroyed
    // and a new one can be made.
    if (scanner_) return;
    QPointer<ManualCardEntryScreen> self(this);
    scanner_ = new CardScannerScreen(store_->environment().clock, CameraTextScanner::shared(),
                                     [self](const ScannedCard& card) {
                                         if (self) self->handleScan(card);
                                     });
    present(scanner_);
}

void ManualCardEntryScreen::handleScan(const ScannedCard& card) {
    // Parts not found replace what was typed with an empty string; CVV and ZIP are left as they
    // were.
    fields_[0]->setText(card.cardName.value_or(QString()));
    fields_[1]->setText(card.cardNumber.value_or(QString()));
    fields_[2]->setText(card.cardExp.value_or(QString()));
    const QStringList found = card.foundFields();
    // Which fields were read, never what they hold.
    Log::print(QStringLiteral("*** Scanned and got: ") + found.join(QStringLiteral(", ")));
    // The alert shows only when nothing was read; the fields are still replaced and the event is
    // still tracked.
    if (found.isEmpty()) {
        UI::Alert::show(this, tr("Couldn't scan the card"), tr("Try again, or enter the details manually."),
                        {{tr("OK"), UI::Alert::Role::cancel, {}}});
    }
    store_->environment().tracker.track(AnalyticsEvents::ManualCardEntryScanner{found});
    validate();
    // handleScan may run with no sheet shown, so dismissal is only attempted while the sheet
    // exists.
    if (scanner_) scanner_->dismiss();
}

} // namespace QM::Screens
