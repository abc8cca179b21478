#pragma once

#include <QLineEdit>

#include "Screens/Namespace.h"

namespace QM::Screens {

// One single-line field of the card form, set up for its card component. Nothing is
// filtered or limited: the form's validation reports what is wrong. The expiry field puts
// in the "/" after a complete month as it is typed; a "/" erased stays erased only while
// nothing is typed behind the month: a digit typed there puts it back.
class CardComponentField : public QLineEdit {
    Q_OBJECT
public:
    enum class Component { name, cardNumber, cvv, zip, expiration };

    explicit CardComponentField(Component component, QWidget* parent = nullptr);

    Component component() const { return component_; }
    // Whether the scanner's bar belongs with this field.
    bool carriesScannerToolbar() const;

private:
    void expiryEdited(const QString& text);

    Component component_;
    QString shown_;           // the expiry field's text before the edit under way
    int selectionStart_ = -1; // and what of it was selected
    int selectionLength_ = 0;
};

} // namespace QM::Screens
