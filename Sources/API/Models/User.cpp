/*
 * Reads and writes a User as JSON under the keys id, groupId, emailAddress and isAdmin, and gives
 * it a one-line text form for logs.
 */
#include "API/Models/User.h"

#include "API/Models/ModelReading.h"
#include "API/Namespace.h"

namespace QM::API {

Result<User, DecodingError> User::fromJson(Json::Value json, const Json::Path& path) {
    using T = User;
    // Json::fromFields reads each key into the member its pointer names, and reports any decoding
    // failure against path.
    return Json::fromFields(json, path, Json::field("id", &T::id), Json::field("groupId", &T::groupId),
                            Json::field("emailAddress", &T::emailAddress), Json::field("isAdmin", &T::isAdmin));
}

QJsonObject User::toJson() const {
    return QJsonObject{{QStringLiteral("id"), id},
                       {QStringLiteral("groupId"), groupId},
                       {QStringLiteral("emailAddress"), emailAddress},
                       {QStringLiteral("isAdmin"), isAdmin}};
}

QString User::description() const {
    // The email is quoted and isAdmin is spelt as a word; the last two values go through one
    // multi-argument arg, so any "%" text in the email is not read as a placeholder.
    return QStringLiteral("User(id: %1, groupId: %2, emailAddress: %3, isAdmin: %4)")
        .arg(id)
        .arg(groupId)
        .arg(ModelReading::quoted(emailAddress), isAdmin ? QStringLiteral("true") : QStringLiteral("false"));
}

} // namespace QM::API
