/*
 * Edits a per-cent rate in a QLineEdit, with a Cancel/Save bar that appears when the field gains
 * focus. The validator runs each proposed text through isAcceptable, which checks shape and
 * lengths and then asks read for a number. isSavable also refuses "." and zero. Save stores the
 * parsed text in value_ and emits valueSubmitted. Either button then ends editing, hiding the bar
 * and putting the formatted value_ back. setValue changes the text only while the bar is hidden,
 * so an edit in progress is kept.
 */
#include "Screens/Charge/PercentTextField.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTimer>
#include <QValidator>
#include <QVBoxLayout>

#include "Screens/Namespace.h"
#include "UI/StyleSheet.h"
#include "UI/ViewController.h"

namespace QM::Screens {

namespace {
// Decides each proposed text of the field; "." alone becomes "0.".
class PercentValidator : public QValidator {
public:
    using QValidator::QValidator;
    // Never Intermediate: a proposal is either taken whole or refused, so the field never holds a
    // text that isAcceptable turned down.
    State validate(QString& input, int&) const override {
        return PercentTextField::isAcceptable(input) ? Acceptable : Invalid;
    }
};
} // namespace

std::optional<Decimal> PercentTextField::read(const QString& text) {
    // Digits and at most one "."; never the locale's signs, separators or digits.
    static const QRegularExpression number(QStringLiteral("^(\\d*)\\.?(\\d*)$"));
    const auto match = number.match(text);
    // When both groups are empty, as for "" or ".", there is no number.
    if (!match.hasMatch() || (match.captured(1).isEmpty() && match.captured(2).isEmpty())) return std::nullopt;
    // A missing side becomes "0": ".5" reads as 0.5, and "12." reads as 12.0.
    const QString whole = match.captured(1).isEmpty() ? QStringLiteral("0") : match.captured(1);
    const QString fraction = match.captured(2).isEmpty() ? QStringLiteral("0") : match.captured(2);
    return Decimal::fromString(QString(whole + QLatin1Char('.') + fraction));
}

bool PercentTextField::isAcceptable(const QString& proposed) {
    // Empty and "." may stand, so typing can start. read on its own would refuse both.
    if (proposed.isEmpty() || proposed == QStringLiteral(".")) return true;
    if (proposed.count(QLatin1Char('.')) > 1) return false;
    const auto parts = proposed.split(QLatin1Char('.'));
    // split always yields at least one part. For example, "1234" and "1.2345" are refused, while
    // "100.125" passes to read.
    if (parts[0].size() > 3 || (parts.size() == 2 && parts[1].size() > 3)) return false;
    return read(proposed).has_value();
}

bool PercentTextField::isSavable(const QString& text) {
    const auto number = read(text);
    // "0", "0.0" and "." cannot be saved; "0.5" can.
    return text != QStringLiteral(".") && isAcceptable(text) && number && !number->isZero();
}

QString PercentTextField::format(const Decimal& value) {
    // Rounded to three places before display; for example, 6.2549 shows as 6.255.
    return value.rounded(3, Decimal::Rounding::plain).toString(1);
}

PercentTextField::PercentTextField(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("percentTextField"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    edit_ = new QLineEdit(this);
    edit_->setObjectName(QStringLiteral("percentEdit"));
    edit_->setAlignment(Qt::AlignRight);
    edit_->setValidator(new PercentValidator(edit_));
    edit_->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    edit_->installEventFilter(this);
    layout->addWidget(edit_);

    // The keyboard's bar: Cancel and Save while the field is edited.
    toolbar_ = new QWidget(this);
    toolbar_->setObjectName(QStringLiteral("percentToolbar"));
    auto* bar = new QHBoxLayout(toolbar_);
    bar->setContentsMargins(0, 0, 0, 0);
    cancel_ = new QPushButton(tr("Cancel"), toolbar_);
    cancel_->setObjectName(QStringLiteral("percentCancel"));
    save_ = new QPushButton(tr("Save"), toolbar_);
    save_->setObjectName(QStringLiteral("percentSave"));
    for (auto* button : {cancel_, save_}) {
        UI::StyleSheet::setLook(button, "toolbar");
        button->setFocusPolicy(Qt::NoFocus); // the field keeps editing
    }
    bar->addWidget(cancel_);
    bar->addStretch(1);
    bar->addWidget(save_);
    toolbar_->hide();
    layout->addWidget(toolbar_);
    // As wide with the bar as without it: the field does not jump when editing starts or ends.
    setMinimumWidth(toolbar_->sizeHint().width());

    // Save follows the text that stands in the field, never a proposal that was refused.
    connect(edit_, &QLineEdit::textChanged, this, [this](const QString& text) {
        if (text == QStringLiteral(".")) {
            // Runs on the next event-loop turn, after the current edit has finished, and only if
            // the text is still ".".
            QTimer::singleShot(0, edit_, [edit = edit_] {
                if (edit->text() == QStringLiteral(".")) edit->setText(QStringLiteral("0."));
            });
        }
        // The validator has already refused bad proposals, so this text has passed isAcceptable.
        save_->setEnabled(isSavable(text));
    });
    connect(save_, &QPushButton::clicked, this, [this] {
        // An unreadable or unsavable text still ends editing, but without storing or emitting
        // anything.
        if (const auto number = read(edit_->text()); number && isSavable(edit_->text())) {
            value_ = *number;
            emit valueSubmitted(*number);
        }
        endEditing();
    });
    connect(cancel_, &QPushButton::clicked, this, [this] { endEditing(); });
}

void PercentTextField::setValue(const Decimal& value) {
    value_ = value;
    // While editing, only value_ changes. endEditing shows it later.
    if (!toolbar_->isVisible()) edit_->setText(format(value));
}

void PercentTextField::endEditing() {
    toolbar_->hide();
    if (edit_->hasFocus()) UI::ViewController::closeKeyboard();
    // Whatever was typed is replaced by the formatted value_, which Save may just have updated.
    edit_->setText(format(value_));
}

bool PercentTextField::eventFilter(QObject* watched, QEvent* event) {
    if (watched == edit_ && event->type() == QEvent::KeyPress && toolbar_->isVisible()) {
        // Enter saves and Escape cancels, as the bar's buttons do.
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            // Enter on an unsavable text is consumed anyway, so it reaches neither the line edit
            // nor the screen.
            if (save_->isEnabled()) save_->click();
            return true;
        }
        if (key == Qt::Key_Escape) {
            cancel_->click();
            return true;
        }
    }
    if (watched == edit_ && event->type() == QEvent::FocusIn) {
        // The bar stays shown until endEditing hides it. Losing focus alone does not hide it.
        toolbar_->show();
        // Typing replaces the shown rate.
        QTimer::singleShot(0, edit_, [edit = edit_] { edit->selectAll(); });
    }
    // Other events go on to the line edit as usual.
    return QWidget::eventFilter(watched, event);
}

} // namespace QM::Screens
