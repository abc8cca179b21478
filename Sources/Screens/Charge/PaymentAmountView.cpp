/*
 * Lays out a validity message row above a PaymentAmountControl, optionally inside a rounded
 * border, and a DecimalPad that feeds its keys into a control. Each key in the control becomes
 * amountChanged carrying the control's amount. The owner answers with setAmount, which decides
 * whether the message stays up and passes the value on to the control. The message follows the
 * owner's validity once a value has been set, and the control's own validity before that.
 */
#include "Screens/Charge/PaymentAmountView.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

#include "Screens/Charge/PaymentAmountControl.h"
#include "Screens/Namespace.h"
#include "UI/PlainLabel.h"
#include "UI/StyleSheet.h"
#include "UI/Symbols.h"
#include "UI/SystemColors.h"

namespace QM::Screens {

namespace {
// Space between the control and the border stroke. The constructor's margins and paintEvent's
// rectangle must use the same value, or the frame would cut into the figure.
constexpr int borderPadding = 15;
}

// Only gives the text. Whether it shows is decided in refreshMessage.
QString PaymentAmountView::validityMessage(PaymentValidity validity) {
    switch (validity) {
    case PaymentValidity::valid: return {};
    case PaymentValidity::lessThanOne: return tr("Please enter at least $1");
    case PaymentValidity::missingCents: return tr("Please enter the full amount");
    // The figure matches AmountState's default maxAmount of 9999999.99.
    case PaymentValidity::tooMuch: return tr("You can't enter more than $9,999,999.99");
    }
    // Reached only for a value outside the enum's listed cases.
    return {};
}

PaymentAmountView::PaymentAmountView(bool showBorder, QWidget* parent) : QWidget(parent), showBorder_(showBorder) {
    setObjectName(QStringLiteral("paymentAmountView"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);

    // The row keeps its height when empty, so the figure does not move when a message shows.
    messageRow_ = new QWidget(this);
    messageRow_->setObjectName(QStringLiteral("validityRow"));
    messageRow_->setFixedHeight(30);
    auto* row = new QHBoxLayout(messageRow_);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(4);
    row->addStretch(1);
    QFont caption = font();
    // The caption is 85% of the widget font. The icon is sized to that caption's line height and
    // drawn at the view's pixel ratio at construction.
    caption.setPointSizeF(caption.pointSizeF() * 0.85);
    messageIcon_ = new UI::PlainLabel(messageRow_);
    messageIcon_->setPixmap(UI::Symbols::pixmap(UI::Symbols::Symbol::infoCircle, QFontMetrics(caption).height(),
                                                UI::SystemColors::red(), devicePixelRatioF()));
    row->addWidget(messageIcon_, 0, Qt::AlignBottom);
    messageText_ = new UI::PlainLabel(messageRow_);
    messageText_->setObjectName(QStringLiteral("validityMessage"));
    messageText_->setFont(caption);
    QPalette red = messageText_->palette();
    red.setColor(QPalette::WindowText, UI::SystemColors::red());
    messageText_->setPalette(red);
    row->addWidget(messageText_, 0, Qt::AlignBottom);
    row->addStretch(1);
    layout->addWidget(messageRow_);
    // The extra 4 px between the message and the frame is added only when there is a border.
    if (showBorder) layout->addSpacing(4);

    control_ = new PaymentAmountControl(this);
    auto* framed = new QVBoxLayout();
    const int padding = showBorder ? borderPadding : 0;
    framed->setContentsMargins(0, padding, 0, padding);
    framed->addWidget(control_);
    layout->addLayout(framed);
    // Every key in the control is forwarded, including keys that changed nothing.
    connect(control_, &PaymentAmountControl::primaryActionTriggered, this,
            [this] { emit amountChanged(control_->amount()); });
    refreshMessage();
}

void PaymentAmountView::setAmount(const PaymentAmount& amount) {
    // The first call leaves showValidity_ as it is. A later, different amount sets it true only
    // for tooMuch, so a refused dollar digit shows its message and any other change hides the
    // message. Passing the same amount again keeps whatever is shown.
    if (bound_ && *bound_ != amount) showValidity_ = amount.validity == PaymentValidity::tooMuch;
    bound_ = amount;
    // The control acts only on the empty amount, clearing its entry.
    control_->update(amount);
    refreshMessage();
}

void PaymentAmountView::setShowValidity(bool show) {
    showValidity_ = show;
    refreshMessage();
}

QString PaymentAmountView::message() const { return messageText_->text(); }

void PaymentAmountView::refreshMessage() {
    // Before the first setAmount, bound_ is empty, so the validity comes from the control.
    const auto validity = bound_ ? bound_->validity : control_->amount().validity;
    const QString text = showValidity_ ? validityMessage(validity) : QString();
    messageText_->setText(text);
    messageIcon_->setVisible(!text.isEmpty());
    messageText_->setVisible(!text.isEmpty());
    // Read out as the message, then the amount.
    setAccessibleName(text.isEmpty() ? tr("Amount") : text + QLatin1Char(' ') + tr("Amount"));
}

void PaymentAmountView::paintEvent(QPaintEvent*) {
    if (!showBorder_) return;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The control's rectangle grown by borderPadding above and below, which matches the space the
    // layout margins reserved.
    const QRect area = control_->geometry().adjusted(0, -borderPadding, 0, borderPadding);
    p.setPen(QPen(UI::SystemColors::secondaryBackground(), 2));
    p.setBrush(Qt::NoBrush);
    // Inset by 1 px, so the 2-px pen stays inside the area.
    p.drawRoundedRect(QRectF(area).adjusted(1, 1, -1, -1), 15, 15);
}

DecimalPad::DecimalPad(PaymentAmountControl* control, QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("decimalPad"));
    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setSpacing(6);
    const QStringList keys{QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3"), QStringLiteral("4"),
                           QStringLiteral("5"), QStringLiteral("6"), QStringLiteral("7"), QStringLiteral("8"),
                           QStringLiteral("9"), QStringLiteral("."), QStringLiteral("0"), QStringLiteral("⌫")};
    // A QPointer, so clicks that arrive after the control has been destroyed do nothing.
    QPointer<PaymentAmountControl> target = control;
    for (int i = 0; i < keys.size(); ++i) {
        const QString key = keys[i];
        auto* button = new QPushButton(key, this);
        // The last key, "⌫", deletes. Every other key is sent as one character of text.
        const bool deletion = i == keys.size() - 1;
        button->setObjectName(deletion ? QStringLiteral("padDelete") : QStringLiteral("padKey_") + key);
        button->setFocusPolicy(Qt::NoFocus); // the figure keeps the keyboard
        button->setMinimumHeight(44);
        QFont large = button->font();
        large.setPointSizeF(large.pointSizeF() * 1.4);
        button->setFont(large);
        UI::StyleSheet::setLook(button, "key");
        connect(button, &QPushButton::clicked, this, [target, key, deletion] {
            if (!target) return;
            if (deletion) target->deleteBackward();
            else target->insertText(key);
        });
        // Four rows of three: row i/3, column i%3. For example, "." at index 9 lands in row 3,
        // column 0.
        grid->addWidget(button, i / 3, i % 3);
    }
    setAutoFillBackground(true);
    QPalette back = palette();
    back.setColor(QPalette::Window, QColor(0xd1, 0xd3, 0xd9));
    setPalette(back);
}

} // namespace QM::Screens
