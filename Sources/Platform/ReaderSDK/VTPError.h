#pragma once

#include <QString>

#include "Platform/Namespace.h"

namespace QM::Platform::ReaderSDK {

// An error the reader SDK reports through an out-parameter, a delegate or a sale handler.
struct VTPError {
    QString domain;
    int code = 0;
    QString localizedDescription;

    QString description() const {
        return domain + QLatin1Char('(') + QString::number(code) + QStringLiteral("): ") + localizedDescription;
    }

    friend bool operator==(const VTPError&, const VTPError&) = default;
};

} // namespace QM::Platform::ReaderSDK
