#pragma once

#include <QString>

namespace QM::JsonDecimalMarker {

// QJsonDocument can only write numbers through double; decimals travel as a
// tagged string that Json::serialize turns back into the exact number text.
inline const QString& prefix() {
    static const QString value = QStringLiteral("\u0001qm-decimal:");
    return value;
}

} // namespace QM::JsonDecimalMarker
