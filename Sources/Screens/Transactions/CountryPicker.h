#pragma once

#include <QComboBox>

namespace QM::Screens {

// Chooses the region a phone number typed without its international prefix is read in:
// every region the phone-number library knows, by name, with its calling code.
class CountryPicker : public QComboBox {
    Q_OBJECT
public:
    explicit CountryPicker(const QString& region, QWidget* parent = nullptr);

    QString region() const;
    void setRegion(const QString& region);
    // "United States (+1)"; the code alone for a region without a name here.
    static QString title(const QString& region);
    // What the closed picker shows: "US +1".
    static QString shortTitle(const QString& region);

protected:
    void paintEvent(QPaintEvent* event) override;

signals:
    void regionChosen(const QString& region);
};

} // namespace QM::Screens
