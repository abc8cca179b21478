#include "Screens/Transactions/EmailOrPhoneTextField.h"

#include <QApplication>
#include <QEvent>
#include <QFrame>
#include <QLineEdit>
#include <QRegularExpression>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include "Screens/Namespace.h"
#include "Screens/Transactions/SymbolBar.h"
#include "UI/StyleSheet.h"
#include "UI/ViewController.h"

namespace QM::Screens {

EmailOrPhoneTextField::EmailOrPhoneTextField(const QString& region, QWidget* parent)
    : QWidget(parent), region_(region.toUpper()) {
    setObjectName(QStringLiteral("emailOrPhoneTextField"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    edit_ = new QLineEdit(this);
    edit_->setObjectName(QStringLiteral("emailOrPhoneField"));
    edit_->setPlaceholderText(tr("Add Email or Phone"));
    edit_->setClearButtonEnabled(true);
    edit_->setFrame(false);
    edit_->setMinimumHeight(44);
    // Reading a number costs the phone-number library time that grows faster than the text;
    // nothing longer than the longest e-mail address is anyone's contact.
    edit_->setMaxLength(maximumLength);
    // No completion, no capitals: addresses and numbers are typed as they are.
    edit_->setInputMethodHints(Qt::ImhNoAutoUppercase | Qt::ImhNoPredictiveText | Qt::ImhEmailCharactersOnly |
                               Qt::ImhDialableCharactersOnly);
    column->addWidget(edit_);

    auto* underline = new QFrame(this);
    underline->setObjectName(QStringLiteral("emailOrPhoneUnderline"));
    underline->setFixedHeight(1);
    underline->setStyleSheet(QStringLiteral("background: %1;").arg(UI::StyleSheet::color(QColor(0xc6, 0xc6, 0xc8))));
    column->addWidget(underline);

    symbols_ = new SymbolBar(this);
    symbols_->hide();
    // A press on the bar would hand the focus to the nearest focusable ancestor and close the
    // keyboard; the bar passes it to the field instead.
    symbols_->setFocusPolicy(Qt::ClickFocus);
    symbols_->setFocusProxy(edit_);
    column->addWidget(symbols_);

    connect(edit_, &QLineEdit::textEdited, this, &EmailOrPhoneTextField::textEdited);
    connect(edit_, &QLineEdit::returnPressed, this, &EmailOrPhoneTextField::returnPressed);
    connect(symbols_, &SymbolBar::symbolTapped, this, &EmailOrPhoneTextField::insertSymbol);
    focusWatch_ = connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) { focusMoved(now); });
}

// Destroying the children moves the focus; by then this is no longer a text field, so the
// watch must end here rather than in QObject's destructor.
EmailOrPhoneTextField::~EmailOrPhoneTextField() { disconnect(focusWatch_); }

QString EmailOrPhoneTextField::displayed(const QString& text, const QString& region) {
    // Only a text of digits and a number's punctuation is a number being typed.
    static const QRegularExpression phoneLike(QStringLiteral("^\\+?[0-9 ().\\-]+$"));
    if (!phoneLike.match(text).hasMatch()) return text;
    QString digits = text.startsWith(QLatin1Char('+')) ? QStringLiteral("+") : QString();
    for (const QChar c : text)
        if (c.isDigit()) digits += c;
    return PhoneNumber::formatAsYouType(digits, region).value_or(text);
}

void EmailOrPhoneTextField::setInput(const EmailOrPhoneInput& input) {
    input_ = input;
    const QString shown = displayed(input.emailOrPhone, region_);
    if (edit_->text() != shown) edit_->setText(shown);
}

void EmailOrPhoneTextField::textEdited(const QString& text) {
    input_ = EmailOrPhoneInput::typed(text, region_);
    emit inputChanged(input_);
}

void EmailOrPhoneTextField::insertSymbol(const QString& symbol) {
    if (!edit_->hasFocus() || !edit_->isEnabled()) return;
    {
        // Reported once, below.
        const QSignalBlocker quiet(edit_);
        edit_->insert(symbol);
    }
    textEdited(edit_->text());
}

void EmailOrPhoneTextField::returnPressed() {
    const EmailOrPhoneInput input = input_;
    emit committed(input);
    // Only a valid contact closes the keyboard.
    if (input.isValid && edit_->hasFocus()) UI::ViewController::closeKeyboard();
}

void EmailOrPhoneTextField::focusMoved(QWidget* now) { symbols_->setVisible(now == edit_ && edit_->isEnabled()); }

void EmailOrPhoneTextField::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::EnabledChange && !isEnabled()) symbols_->hide();
}

} // namespace QM::Screens
