#pragma once

#include <optional>

#include <QWidget>

#include "Architecture/PaymentAmount/PaymentAmount.h"
#include "Screens/Namespace.h"

class QLabel;

namespace QM::Screens {

class PaymentAmountControl;

// The amount entry of the charge screens: the amount figure under a line that says why
// the amount cannot be used yet. The owner hands the state's amount in with `setAmount`
// and sends each new value from `amountChanged` to its store.
class PaymentAmountView : public QWidget {
    Q_OBJECT
public:
    explicit PaymentAmountView(bool showBorder, QWidget* parent = nullptr);

    // The owner's amount. A new value hides a message the owner asked for; a refused
    // dollar digit shows its own.
    void setAmount(const PaymentAmount& amount);
    // The owner asks for the message when the user tries to go on with an amount not valid.
    void setShowValidity(bool show);
    bool showValidity() const { return showValidity_; }
    // The message shown, empty when none.
    QString message() const;

    PaymentAmountControl* control() const { return control_; }

    static QString validityMessage(PaymentValidity validity);

signals:
    void amountChanged(const QM::Architecture::PaymentAmount& amount);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void refreshMessage();

    PaymentAmountControl* control_ = nullptr;
    QWidget* messageRow_ = nullptr;
    QLabel* messageIcon_ = nullptr;
    QLabel* messageText_ = nullptr;
    bool showBorder_ = false;
    bool showValidity_ = false;
    std::optional<PaymentAmount> bound_;
};

// The keys of a decimal pad for an amount entry: digits, "." and a deletion.
class DecimalPad : public QWidget {
    Q_OBJECT
public:
    explicit DecimalPad(PaymentAmountControl* control, QWidget* parent = nullptr);
};

} // namespace QM::Screens
