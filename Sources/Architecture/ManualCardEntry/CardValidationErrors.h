#pragma once

#include <QString>

#include "Architecture/Namespace.h"

namespace QM::Architecture {

// The card form's five texts, as typed.
struct CardFormFields {
    QString cardName;
    QString cardNumber;
    QString cardExp;
    QString cardCVV;
    QString cardZip;
    friend bool operator==(const CardFormFields&, const CardFormFields&) = default;
};

// What is wrong with the typed card: `incomplete` alone while any field is empty, else each
// rule that fails. The name needs only to be there, unless it holds what could be a card number
// (typed or pasted into the wrong field): that would go out as the name on the card.
class CardValidationErrors {
public:
    enum Member { incomplete = 1, name = 2, number = 4, expiration = 8, cvv = 16, zipCode = 32 };

    CardValidationErrors(int raw = 0) : raw_(raw) {} // NOLINT: an option set reads as its members
    static CardValidationErrors validate(const CardFormFields& fields);

    int rawValue() const { return raw_; }
    bool isEmpty() const { return raw_ == 0; }
    bool contains(Member member) const { return (raw_ & member) != 0; }
    // "Check name, number, expiration, and ZIP code"; empty when nothing has a label.
    QString message() const;

    friend bool operator==(const CardValidationErrors&, const CardValidationErrors&) = default;

private:
    int raw_ = 0;
};

} // namespace QM::Architecture
