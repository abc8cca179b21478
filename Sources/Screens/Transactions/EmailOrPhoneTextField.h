#pragma once

#include <QWidget>

#include "Architecture/Receipt/EmailOrPhoneInput.h"
#include "Screens/Namespace.h"

class QLineEdit;

namespace QM::Screens {

class SymbolBar;

// One field for a receipt's destination, an e-mail address or a phone number, with a bar
// of e-mail symbols while it has the keyboard. Numbers are read in the region the kit was
// configured with; the field shows no country and no international prefix. Every edit is
// read into an `EmailOrPhoneInput` and reported; the input handed back through `setInput`
// is what it shows, a phone number formatted as typed.
class EmailOrPhoneTextField : public QWidget {
    Q_OBJECT
public:
    // The longest contact the field takes: an e-mail address has at most 254 characters.
    static constexpr int maximumLength = 254;

    explicit EmailOrPhoneTextField(const QString& region, QWidget* parent = nullptr);
    ~EmailOrPhoneTextField() override;

    // The bound input: shown in the field.
    void setInput(const EmailOrPhoneInput& input);
    const EmailOrPhoneInput& input() const { return input_; }
    QString region() const { return region_; }

    QLineEdit* lineEdit() const { return edit_; }
    SymbolBar* symbolBar() const { return symbols_; }
    // Types the symbol over the selection, or at the cursor; nothing while the field is not being edited.
    void insertSymbol(const QString& symbol);

    // The text as the field shows it: a phone-like text formatted for the region as it is typed.
    static QString displayed(const QString& text, const QString& region);

signals:
    void inputChanged(const EmailOrPhoneInput& input);
    // The return key, with the input as it stands, valid or not.
    void committed(const EmailOrPhoneInput& input);

protected:
    void changeEvent(QEvent* event) override;

private:
    QMetaObject::Connection focusWatch_;
    void textEdited(const QString& text);
    void returnPressed();
    void focusMoved(QWidget* now);

    QString region_;
    EmailOrPhoneInput input_;
    QLineEdit* edit_ = nullptr;
    SymbolBar* symbols_ = nullptr;
};

} // namespace QM::Screens
