/*
 * Renders keyed card details as text that keeps only the last four digits of the card number and
 * hides every other field.
 */
#include "Architecture/ManualCardEntry/ManualCardExpandedProcessingDetails.h"

#include "Architecture/Namespace.h"

namespace QM::Architecture {

QString ManualCardExpandedProcessingDetails::description() const {
    QString digits;
    for (QChar c : cardNumber) {
        if (c.isDigit()) digits.append(c);
    }
    // With fewer than four digits the whole number is redacted. For example, "12-3" leaves the
    // digits "123", so it shows as <redacted> rather than partly.
    const QString lastFour = digits.size() >= 4 ? digits.right(4) : QString();
    const QString number = lastFour.isEmpty() ? QStringLiteral("<redacted>") : QStringLiteral("****") + lastFour;
    return QStringLiteral(
               "ManualCardExpandedProcessingDetails(cardNumber: %1, cardName: <redacted>, cardExp: <redacted>, "
               "cardCVV: <redacted>, cardZip: <redacted>)")
        .arg(number);
}

} // namespace QM::Architecture
