/*
 * Lists the supported phone regions by full name and calling code, sorted for the locale, with
 * each region code as item data. The closed box paints only the short form, and a user's choice is
 * emitted as the code.
 */
#include "Screens/Transactions/CountryPicker.h"

#include <algorithm>

#include <QLocale>
#include <QStylePainter>

#include "API/Phone/PhoneNumber.h"

namespace QM::Screens {

CountryPicker::CountryPicker(const QString& region, QWidget* parent) : QComboBox(parent) {
    setObjectName(QStringLiteral("countryPicker"));
    setAccessibleName(tr("Country"));
    // Closed, it shows the short form; the list names every region in full.
    setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    // Six characters wide, enough for the short form rather than the long names.
    setMinimumContentsLength(6);
    QList<std::pair<QString, QString>> regions;
    for (const QString& code : PhoneNumber::supportedRegions()) regions.append({title(code), code});
    // Sorting the displayed titles with localeAwareCompare gives the order the current locale
    // expects.
    std::sort(regions.begin(), regions.end(),
              [](const auto& a, const auto& b) { return QString::localeAwareCompare(a.first, b.first) < 0; });
    for (const auto& [name, code] : regions) addItem(name, code);
    setRegion(region);
    // activated fires only on a user's choice, so setRegion emits nothing.
    connect(this, &QComboBox::activated, this, [this] { emit regionChosen(this->region()); });
}

QString CountryPicker::region() const { return currentData().toString(); }

void CountryPicker::setRegion(const QString& region) {
    // The lookup is upper case, so "us" finds an item stored as "US"; an unknown code leaves the
    // current item.
    const int index = findData(region.toUpper());
    if (index >= 0) setCurrentIndex(index);
}

QString CountryPicker::title(const QString& region) {
    const QLocale::Territory territory = QLocale::codeToTerritory(region);
    const QString name = territory == QLocale::AnyTerritory ? region : QLocale::territoryToString(territory);
    return QStringLiteral("%1 (+%2)").arg(name).arg(PhoneNumber::countryCodeForRegion(region));
}

QString CountryPicker::shortTitle(const QString& region) {
    return QStringLiteral("%1 +%2").arg(region).arg(PhoneNumber::countryCodeForRegion(region));
}

void CountryPicker::paintEvent(QPaintEvent*) {
    QStylePainter painter(this);
    QStyleOptionComboBox option;
    initStyleOption(&option);
    option.currentText = shortTitle(region());
    painter.drawComplexControl(QStyle::CC_ComboBox, option);
    painter.drawControl(QStyle::CE_ComboBoxLabel, option);
}

} // namespace QM::Screens
