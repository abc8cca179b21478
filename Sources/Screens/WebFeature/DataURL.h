#pragma once

#include <QByteArray>
#include <QString>

#include "Screens/Namespace.h"

namespace QM::Screens {

// A file the page hands over as a data URL ("data:text/csv;base64,..."), ready to save.
struct DataURL {
    enum class Outcome {
        file,        // fileName and bytes are set
        unsupported, // not a data URL or a type the kit does not save: nothing to say
        failed,      // message says why
    };

    Outcome outcome = Outcome::unsupported;
    QString fileName;
    QByteArray bytes;
    QString message;

    // Exactly one comma; base64 payloads strictly decoded, others percent-decoded as UTF-8
    // text. Only PNG, JPG and CSV files are kept, as "Picture" or "Sheet".
    static DataURL parse(const QString& text);
};

} // namespace QM::Screens
