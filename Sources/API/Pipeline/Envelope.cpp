/*
 * Writes the backend's answer envelope as JSON bytes. success carries the data and failure the
 * error's JSON, under result "Success" or "Failed", the two words Response<T>::fromJson reads
 * back.
 */
#include "API/Namespace.h"
#include "API/Pipeline/Response.h"

namespace QM::API::Envelope {

namespace {

// QJsonObject sorts its keys; the envelope's order is written by hand.
QByteArray write(const QString& id, const QDateTime& date, const QString& result, const QJsonValue& data) {
    // Each value goes through Json::serialize, so strings are escaped. The date is written in the
    // form JsonDates::encode gives.
    QByteArray out = "{\"id\":" + Json::serialize(QJsonValue(id));
    out += ",\"date\":" + Json::serialize(QJsonValue(JsonDates::encode(date)));
    out += ",\"result\":" + Json::serialize(QJsonValue(result));
    out += ",\"data\":" + Json::serialize(data) + '}';
    return out;
}

} // namespace

QByteArray success(const QString& id, const QDateTime& date, const QJsonValue& data) {
    return write(id, date, QStringLiteral("Success"), data);
}

QByteArray failure(const QString& id, const QDateTime& date, const ResponseError& error) {
    return write(id, date, QStringLiteral("Failed"), error.toJson());
}

} // namespace QM::API::Envelope
