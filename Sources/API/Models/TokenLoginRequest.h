#pragma once

#include <QJsonObject>
#include <QString>

#include "API/Models/LoginEntryPoint.h"
#include "API/Namespace.h"

namespace QM::API {

// The body of the token login: the host's credential and the entry point.
struct TokenLoginRequest {
    QString ssoPayload;
    LoginEntryPoint entryPoint = LoginEntryPoint::tapToPay;

    QJsonObject toJson() const {
        return {{QStringLiteral("ssoPayload"), ssoPayload}, {QStringLiteral("entryPoint"), rawValue(entryPoint)}};
    }
    friend bool operator==(const TokenLoginRequest&, const TokenLoginRequest&) = default;
};

} // namespace QM::API
