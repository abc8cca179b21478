#pragma once

#include <optional>

#include <QWidget>

#include "Core/Decimal.h"
#include "Screens/Namespace.h"

class QLineEdit;
class QPushButton;

namespace QM::Screens {

// A number field for a rate in per cent, typed with "." as the decimal point whatever the
// locale, at most three digits either side of it. It commits only on Save: Cancel or
// any other end of editing shows the bound value again.
class PercentTextField : public QWidget {
    Q_OBJECT
public:
    explicit PercentTextField(QWidget* parent = nullptr);

    // The bound value, shown while the field is not being edited.
    void setValue(const Decimal& value);
    Decimal value() const { return value_; }

    // Whether a proposed text may stand in the field.
    static bool isAcceptable(const QString& proposed);
    // Whether a text may be saved: a number within the limits, other than zero.
    static bool isSavable(const QString& text);
    // The number a text holds, read with "." as the point.
    static std::optional<Decimal> read(const QString& text);
    // 6 as "6.0", 6.25 as "6.25": one to three fraction digits.
    static QString format(const Decimal& value);

    QLineEdit* lineEdit() const { return edit_; }
    QPushButton* saveButton() const { return save_; }
    QPushButton* cancelButton() const { return cancel_; }

signals:
    // Save was chosen with a readable text.
    void valueSubmitted(const QM::Core::Decimal& value);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void endEditing();

    QLineEdit* edit_ = nullptr;
    QWidget* toolbar_ = nullptr;
    QPushButton* cancel_ = nullptr;
    QPushButton* save_ = nullptr;
    Decimal value_;
};

} // namespace QM::Screens
