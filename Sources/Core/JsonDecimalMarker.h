#pragma once

#include <QString>

#include "Core/Namespace.h"

namespace QM::Core::JsonDecimalMarker {

// QJsonDocument can only write numbers through double; decimals travel as a
// tagged string that Json::serialize turns back into the exact number text.
inline const QString& prefix() {
    static const QString value = QStringLiteral("\u0001qm-decimal:");
    return value;
}

} // namespace QM::Core::JsonDecimalMarker
