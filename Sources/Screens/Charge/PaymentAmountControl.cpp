/*
 * Turns key presses, input method commits and pastes into edits of `state_` and draws the result.
 * Each digit, "." or deletion goes to the AmountState, which decides what the key means. The
 * control then restarts the shake when the state reports an over-insertion, redraws the two-colour
 * label and emits primaryActionTriggered. `update` can only reset the state to empty. Redraw also
 * runs on resize, because the font is shrunk to fit the current width.
 */
#include "Screens/Charge/PaymentAmountControl.h"

#include <QApplication>
#include <QClipboard>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QVariantAnimation>

#include "Core/Log.h"
#include "Screens/Namespace.h"
#include "UI/PlainLabel.h"
#include "UI/SystemColors.h"

namespace QM::Screens {

QFont PaymentAmountControl::amountFont() {
    // Built once on the first call and reused, so a later change to the application font does not
    // reach it.
    static const QFont font = [] {
        QFont f = QApplication::font();
        f.setPixelSize(55);
        f.setWeight(QFont::Normal);
        f.setStyleHint(QFont::SansSerif);
        return f;
    }();
    return font;
}

PaymentAmountControl::PaymentAmountControl(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("paymentAmountControl"));
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_InputMethodEnabled);
    setAccessibleName(tr("Amount"));
    label_ = new UI::PlainLabel(this);
    label_->setObjectName(QStringLiteral("amountLabel"));
    label_->setAlignment(Qt::AlignCenter);
    UI::PlainLabel::allowKitMarkup(label_); // two colours over the escaped figure
    label_->setFont(amountFont());
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // The height fits one line of the full-size font plus 8 pixels. Redraw may shrink the font to
    // fit the width, but it never changes this height.
    setFixedHeight(QFontMetrics(amountFont()).height() + 8);

    shake_ = new QVariantAnimation(this);
    shake_->setDuration(500);
    shake_->setStartValue(0);
    // The label swings ±25 pixels at every 50 ms up to 250 ms. It is back at 0 by 300 ms and holds
    // there until 500 ms.
    for (const auto& [at, offset] : {std::pair{0.1, 25}, {0.2, -25}, {0.3, 25}, {0.4, -25}, {0.5, 25}, {0.6, 0}})
        shake_->setKeyValueAt(at, offset);
    shake_->setEndValue(0);
    connect(shake_, &QVariantAnimation::valueChanged, this,
            [this](const QVariant& offset) { label_->move(offset.toInt(), 0); });
    redraw();
}

void PaymentAmountControl::insertText(const QString& text) {
    // A one-character paste such as "5" still passes this check and is treated as a typed key.
    if (text.size() != 1) {
        // Pasted or dictated text is not read into an amount.
        Log::shared().log(QStringLiteral("*** empty or long text"), Log::Severity::debug);
        return;
    }
    const QChar character = text.front();
    if (character.isSurrogate() || character.isNull()) {
        Log::shared().log(QStringLiteral("*** no character"), Log::Severity::debug);
        return;
    }
    // Only ASCII 0–9 counts. Digits from other scripts are refused here.
    const bool digit = character.unicode() >= '0' && character.unicode() <= '9';
    // A refused character returns without a redraw or a signal, as do the early returns above.
    if (!digit && character != QLatin1Char('.')) return;
    state_.insert(character);
    if (state_.isOverInserted) shake();
    redraw();
    // Emitted even when the state refused the key or did not change.
    emit primaryActionTriggered();
}

void PaymentAmountControl::deleteBackward() {
    state_.deleteBackward();
    redraw();
    emit primaryActionTriggered();
}

void PaymentAmountControl::update(const PaymentAmount& bound) {
    // Any non-empty bound is ignored. An empty bound on an already empty state skips the redraw.
    if (bound != PaymentAmount::empty() || state_ == AmountState{}) return;
    state_ = AmountState{};
    redraw();
}

QColor PaymentAmountControl::placeholderColor() {
    // The grey of the digits still to be typed, as it shows over the screen's background.
    const QColor grey = UI::SystemColors::tertiaryLabel();
    // Blends the grey over white, channel by channel, as 255 − (255 − c)·alpha, rounded. For
    // example, c = 60 at alpha 0.3 gives 255 − 58.5 + 0.5 = 197.
    const auto over = [&](int c) { return int(255 - (255 - c) * grey.alphaF() + 0.5); };
    return QColor(over(grey.red()), over(grey.green()), over(grey.blue()));
}

bool PaymentAmountControl::isShaking() const { return shake_->state() == QAbstractAnimation::Running; }

void PaymentAmountControl::shake() {
    // Each refused key starts the shake again.
    shake_->stop();
    shake_->start();
}

void PaymentAmountControl::redraw() {
    // Both halves are HTML-escaped, because the label reads its text as markup.
    const QString primary = state_.formatted.left(state_.primaryLength).toHtmlEscaped();
    const QString rest = state_.formatted.mid(state_.primaryLength).toHtmlEscaped();
    label_->setText(QStringLiteral("<span style=\"color:%1\">%2</span><span style=\"color:%3\">%4</span>")
                        .arg(UI::SystemColors::label().name(), primary, placeholderColor().name(), rest));
    setAccessibleDescription(state_.formatted);
    // A long figure shrinks to fit the width, down to half its size.
    QFont font = amountFont();
    const int available = std::max(1, width() - 8);
    const int needed = QFontMetrics(font).horizontalAdvance(state_.formatted);
    // Example at size 55: a figure needing 600 px in 500 px gives 55·500/600 = 45. One needing
    // 2000 px would give 13, so the floor of 27 (half of 55) is used.
    if (needed > available) font.setPixelSize(std::max(font.pixelSize() / 2, font.pixelSize() * available / needed));
    label_->setFont(font);
    // Keeps the current x, so a running shake is not snapped back.
    label_->setGeometry(label_->x(), 0, width(), height());
}

void PaymentAmountControl::keyPressEvent(QKeyEvent* event) {
    if (event->matches(QKeySequence::Paste)) {
        insertText(QApplication::clipboard()->text());
    } else if (event->key() == Qt::Key_Backspace || event->key() == Qt::Key_Delete) {
        // Backspace and Delete both call deleteBackward, since the control has no cursor.
        deleteBackward();
    } else if (!event->text().isEmpty() && event->text().front().isPrint() &&
               !(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) {
        // Only printable keys: Enter, Escape and the like go on to the screen.
        insertText(event->text());
    } else {
        QWidget::keyPressEvent(event);
        return;
    }
    // Keys handled above are accepted, so they do not travel on to the parent.
    event->accept();
}

void PaymentAmountControl::inputMethodEvent(QInputMethodEvent* event) {
    // Preedit text is ignored. Only committed text is read.
    if (!event->commitString().isEmpty()) insertText(event->commitString());
    event->accept();
}

void PaymentAmountControl::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    setFocus(Qt::OtherFocusReason); // typing starts at once
}

void PaymentAmountControl::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // The new width can change the shrunk font size.
    redraw();
}

} // namespace QM::Screens
