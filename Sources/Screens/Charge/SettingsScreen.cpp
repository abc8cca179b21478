/*
 * Builds a grouped settings page: a tips switch, a sales-tax switch with a rate row below it, a
 * saving indicator and a save-failure message. Switch clicks are tracked and sent as actions, and
 * a submitted rate is sent as a fraction. The store's published state then drives render, which
 * sets the switches, shows or hides the rate row and fills the field with the rate as a
 * percentage. The saving and failure rows follow the flow's saving flags.
 */
#include "Screens/Charge/SettingsScreen.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "Screens/Charge/PercentTextField.h"
#include "Screens/Common/Spinner.h"
#include "Screens/Namespace.h"
#include "UI/ErrorText.h"
#include "UI/PlainLabel.h"
#include "UI/StyleSheet.h"
#include "UI/SystemColors.h"
#include "UI/ToggleSwitch.h"

namespace QM::Screens {

namespace {
// One rounded group of rows, as a grouped list shows a section.
QFrame* makeSection(QWidget* parent, const char* name) {
    auto* section = new QFrame(parent);
    section->setObjectName(QString::fromLatin1(name));
    // The selector names this frame only, so the white rounded background does not spread to the
    // labels and switches inside it.
    section->setStyleSheet(
        QStringLiteral("QFrame#%1 { background: white; border-radius: 10px; }").arg(QString::fromLatin1(name)));
    auto* rows = new QVBoxLayout(section);
    rows->setContentsMargins(16, 6, 16, 6);
    return section;
}

UI::ToggleSwitch* addSwitchRow(QFrame* section, const QString& title, const char* name) {
    auto* row = new QHBoxLayout();
    row->addWidget(new UI::PlainLabel(title, section), 1);
    auto* toggle = new UI::ToggleSwitch(section);
    toggle->setObjectName(QString::fromLatin1(name));
    row->addWidget(toggle);
    // Relies on the section coming from makeSection, which gives it a vertical layout.
    static_cast<QVBoxLayout*>(section->layout())->addLayout(row);
    return toggle;
}
} // namespace

SettingsScreen::SettingsScreen(std::shared_ptr<SettingsViewStore::Store> store, QWidget* parent)
    : UI::ViewController(parent), store_(std::move(store)) {
    setObjectName(QStringLiteral("settingsScreen"));
    setTitle(tr("Settings"));
    QPalette grouped = palette();
    grouped.setColor(QPalette::Window, UI::SystemColors::secondaryBackground());
    // The page's window color sits behind the white sections, as in a grouped list.
    setPalette(grouped);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(16, 24, 16, 16);
    layout->setSpacing(24);

    auto* tipsSection = makeSection(this, "tipsSection");
    tips_ = addSwitchRow(tipsSection, tr("Enable Tips"), "enableTipsSwitch");
    layout->addWidget(tipsSection);

    auto* taxSection = makeSection(this, "salesTaxSection");
    salesTax_ = addSwitchRow(taxSection, tr("Enable Sales Tax"), "enableSalesTaxSwitch");
    taxRateRow_ = new QWidget(taxSection);
    taxRateRow_->setObjectName(QStringLiteral("taxRateRow"));
    auto* rate = new QHBoxLayout(taxRateRow_);
    rate->setContentsMargins(0, 0, 0, 0);
    rate->addWidget(new UI::PlainLabel(tr("Tax Rate"), taxRateRow_));
    rate->addStretch(1);
    taxRate_ = new PercentTextField(taxRateRow_);
    rate->addWidget(taxRate_);
    rate->addWidget(new UI::PlainLabel(QStringLiteral("%"), taxRateRow_), 0, Qt::AlignVCenter);
    taxSection->layout()->addWidget(taxRateRow_);
    layout->addWidget(taxSection);

    // Each change goes to the backend at once: the merchant sees it on its way, and sees
    // when it did not arrive.
    saving_ = new QWidget(this);
    saving_->setObjectName(QStringLiteral("settingsSaving"));
    auto* savingRow = new QHBoxLayout(saving_);
    savingRow->setContentsMargins(16, 0, 16, 0);
    auto* activity = new ActivityIndicator(saving_);
    activity->setFixedSize(18, 18);
    savingRow->addWidget(activity);
    auto* savingText = new UI::PlainLabel(tr("Saving\u2026"), saving_);
    savingText->setStyleSheet(
        QStringLiteral("color: %1;").arg(UI::StyleSheet::color(UI::SystemColors::secondaryLabel())));
    savingRow->addWidget(savingText, 1);
    layout->addWidget(saving_);
    saveFailed_ = new UI::ErrorText(
        tr("Your settings could not be saved and apply to this session only. Change a setting to try again."), this);
    saveFailed_->setObjectName(QStringLiteral("settingsSaveFailed"));
    saveFailed_->setContentsMargins(16, 0, 16, 0);
    layout->addWidget(saveFailed_);
    layout->addStretch(1);

    // clicked is emitted for user toggles and not by setChecked, so render setting the switches
    // sends no actions back.
    connect(tips_, &QAbstractButton::clicked, this, [this](bool on) {
        store_->environment().tracker.track(AnalyticsEvents::ToggledTips{on});
        store_->send(TapToPay::Actions::EnableTips{on});
    });
    connect(salesTax_, &QAbstractButton::clicked, this, [this](bool on) {
        store_->environment().tracker.track(AnalyticsEvents::ToggledSalesTax{on});
        store_->send(TapToPay::Actions::EnableSalesTax{on});
    });
    connect(taxRate_, &PercentTextField::valueSubmitted, this,
            [this](const Decimal& percent) { store_->send(TapToPay::Actions::SetTaxRate{percent / Decimal(100)}); });

    subscription_ =
        store_->statePublisher().subscribe([this](const SettingsViewStore::ViewState& state) { render(state); });
}

void SettingsScreen::render(const SettingsViewStore::ViewState& state) {
    tips_->setChecked(state.isTipsEnabled);
    salesTax_->setChecked(state.isSalesTaxEnabled);
    // Turning sales tax off removes the row and ends any editing in it.
    if (!state.isSalesTaxEnabled && taxRate_->lineEdit()->hasFocus()) taxRate_->cancelButton()->click();
    taxRateRow_->setVisible(state.isSalesTaxEnabled);
    // Converted back to percent for display: 0.0625 shows as 6.25.
    taxRate_->setValue(state.taxRate * Decimal(100));
    saving_->setVisible(state.isSaving);
    // The failure message stays hidden while a new save runs, so a retry shows only the saving
    // row.
    saveFailed_->setVisible(state.saveFailed && !state.isSaving);
}

void SettingsScreen::viewDidAppear() {
    store_->environment().tracker.track(
        AnalyticsEvents::ViewedScreen{TrackedScreen::of(TrackedScreen::Kind::settings), std::nullopt});
}

} // namespace QM::Screens
