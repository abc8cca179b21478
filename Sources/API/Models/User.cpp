#include "API/Models/User.h"

#include "API/Models/ModelReading.h"

namespace QM {

Result<User, DecodingError> User::fromJson(Json::Value json, const Json::Path& path) {
    Json::Reader reader(json, path);
    User user;
    user.id = reader.integer("id");
    user.groupId = reader.integer("groupId");
    user.emailAddress = reader.string("emailAddress");
    user.isAdmin = reader.boolean("isAdmin");
    return reader.finish(user);
}

QJsonObject User::toJson() const {
    return QJsonObject{{QStringLiteral("id"), id},
                       {QStringLiteral("groupId"), groupId},
                       {QStringLiteral("emailAddress"), emailAddress},
                       {QStringLiteral("isAdmin"), isAdmin}};
}

QString User::description() const {
    return QStringLiteral("User(id: %1, groupId: %2, emailAddress: \"%3\", isAdmin: %4)")
        .arg(id)
        .arg(groupId)
        .arg(emailAddress, isAdmin ? QStringLiteral("true") : QStringLiteral("false"));
}

} // namespace QM
