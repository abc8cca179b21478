#pragma once

#include <QJsonObject>
#include <QString>

#include "API/Namespace.h"
#include "Core/Json.h"
#include <Quillmark/Result.h>

namespace QM::API {

// The merchant's user: required in an enabled status, optional in a login.
struct User {
    qint64 id = 0;
    qint64 groupId = 0;
    QString emailAddress;
    bool isAdmin = false;

    static Result<User, DecodingError> fromJson(Json::Value json, const Json::Path& path = {});
    QJsonObject toJson() const;
    QString description() const;
    friend bool operator==(const User&, const User&) = default;
};

} // namespace QM::API
