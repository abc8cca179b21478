#include "Screens/ManualCardEntry/CardComponentField.h"

#include <algorithm>

#include <QSet>
#include <QTimer>

#include "Screens/Namespace.h"

namespace QM::Screens {

namespace {

struct FieldLook {
    const char* objectName;
    const char* placeholder;
    Qt::InputMethodHints hints;
};

FieldLook fieldLook(CardComponentField::Component component) {
    using C = CardComponentField::Component;
    switch (component) {
    case C::name: return {"cardholderNameField", "Name", Qt::ImhNoPredictiveText};
    case C::cardNumber:
        return {"cardNumberField", "Card Number", Qt::ImhDigitsOnly | Qt::ImhSensitiveData | Qt::ImhNoPredictiveText};
    case C::cvv:
        return {"securityCodeField", "Security Code",
                Qt::ImhDigitsOnly | Qt::ImhSensitiveData | Qt::ImhNoPredictiveText};
    case C::zip: return {"zipCodeField", "Zip Code", Qt::ImhDigitsOnly};
    case C::expiration: return {"expirationField", "Expiration Date", Qt::ImhNoPredictiveText};
    }
    return {"", "", Qt::ImhNone};
}

// After these a month is complete, so the "/" follows.
const QSet<QString>& expirationAutoSlashPrefixes() {
    static const QSet<QString> prefixes{"01", "02", "03", "04", "05", "06", "07", "08", "09", "10",
                                        "11", "12", "2",  "3",  "4",  "5",  "6",  "7",  "8",  "9"};
    return prefixes;
}

// How long the complete month `text` starts with is; 0 when it starts with none.
qsizetype completeMonthLength(const QString& text) {
    for (const qsizetype length : {2, 1})
        if (text.size() >= length && expirationAutoSlashPrefixes().contains(text.left(length))) return length;
    return 0;
}

bool isDigits(QStringView text) {
    return std::all_of(text.begin(), text.end(), [](QChar c) { return c >= u'0' && c <= u'9'; });
}

// Whether `after` is `before` with one run of characters taken out and nothing put in, as
// Backspace, Delete and cut leave it.
bool isDeletion(const QString& before, const QString& after) {
    if (after.size() >= before.size()) return false;
    qsizetype head = 0;
    while (head < after.size() && after[head] == before[head]) ++head;
    return QStringView(after).mid(head) == QStringView(before).right(after.size() - head);
}

} // namespace

CardComponentField::CardComponentField(Component component, QWidget* parent)
    : QLineEdit(parent), component_(component) {
    const auto config = fieldLook(component);
    setObjectName(QString::fromLatin1(config.objectName));
    setPlaceholderText(tr(config.placeholder));
    setInputMethodHints(config.hints);
    setFrame(false);
    setFixedHeight(44);
    if (component == Component::expiration) {
        connect(this, &QLineEdit::textEdited, this, &CardComponentField::expiryEdited);
        // textEdited comes before textChanged, so in expiryEdited shown_ is still the text before
        // the edit. It reads text(), not the signal's: a correction made in expiryEdited is
        // followed by the edit's own textChanged, which carries the uncorrected text.
        connect(this, &QLineEdit::textChanged, this, [this] { shown_ = QLineEdit::text(); });
        // Likewise the selection before the edit: selectionChanged comes after textEdited.
        connect(this, &QLineEdit::selectionChanged, this, [this] {
            selectionStart_ = selectionStart();
            selectionLength_ = selectionLength();
        });
    }
}

bool CardComponentField::carriesScannerToolbar() const {
    return component_ == Component::name || component_ == Component::cardNumber || component_ == Component::expiration;
}

void CardComponentField::expiryEdited(const QString& text) {
    const QString before = shown_;
    if (text.endsWith(QLatin1String("//"))) {
        setText(before);
        return;
    }
    // Erasing the slash leaves it erased: putting it back would hold Backspace at it. Over a
    // selection only its removal with nothing put in is an erase: a month typed over it, whatever
    // it starts with, is typed afresh.
    const bool erased = selectionLength_ > 0
                            ? text == before.left(selectionStart_) + before.mid(selectionStart_ + selectionLength_)
                            : isDeletion(before, text);
    if (erased || text.contains(QLatin1Char('/'))) return;
    const qsizetype month = completeMonthLength(text);
    if (!month || !isDigits(QStringView(text).mid(month))) return;
    // A complete month alone takes its slash however it came; after an erased slash, a digit typed
    // (not pasted) behind the month brings it back, wherever the caret is, so the year is kept apart.
    const bool typedOne = text.size() == before.size() - selectionLength_ + 1;
    if (text.size() > month && !typedOne) return;
    // After the edit has settled, as a typed character would.
    QTimer::singleShot(0, this, [this, text, month] {
        if (QLineEdit::text() != text) return;
        const int caret = cursorPosition();
        setText(text.left(month) + QLatin1Char('/') + text.mid(month));
        setCursorPosition(caret >= month ? caret + 1 : caret);
    });
}

} // namespace QM::Screens
