#pragma once

#include <QWidget>

#include "Screens/Charge/AmountState.h"
#include "Screens/Namespace.h"

class QLabel;
class QVariantAnimation;

namespace QM::Screens {

// The amount figure: takes one key at a time (a digit, ".", or a deletion), grows digit by
// digit and shakes when it refuses a key. It has no cursor and no selection. After every
// key it emits `primaryActionTriggered`, also when the key changed nothing, so the owner
// always receives the current amount.
class PaymentAmountControl : public QWidget {
    Q_OBJECT
public:
    explicit PaymentAmountControl(QWidget* parent = nullptr);

    // A typed or pasted text: only a single digit or "." is taken.
    void insertText(const QString& text);
    void deleteBackward();

    const AmountState& amountState() const { return state_; }
    PaymentAmount amount() const { return state_.amount(); }
    // The owner's value: the empty amount clears the entry; any other is ignored, since
    // the control is the source of the amount.
    void update(const PaymentAmount& bound);

    bool isShaking() const;
    QLabel* label() const { return label_; }
    // The shared figure font.
    static QFont amountFont();
    static QColor placeholderColor();

signals:
    void primaryActionTriggered();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void inputMethodEvent(QInputMethodEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void shake();
    void redraw();

    AmountState state_;
    QLabel* label_ = nullptr;
    QVariantAnimation* shake_ = nullptr;
};

} // namespace QM::Screens
