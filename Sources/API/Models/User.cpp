#include "API/Models/User.h"

#include "API/Models/ModelReading.h"

namespace QM {

Result<User, DecodingError> User::fromJson(const QJsonValue& json, const QString& path) {
    Json::Reader reader(json, path);
    User user;
    user.id = ModelReading::integer(reader, QStringLiteral("id")).value_or(0);
    user.groupId = ModelReading::integer(reader, QStringLiteral("groupId")).value_or(0);
    user.emailAddress = reader.string(QStringLiteral("emailAddress"));
    user.isAdmin = reader.boolean(QStringLiteral("isAdmin"));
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
