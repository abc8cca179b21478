/*
 * Decodes the backend's answer envelope into a Response<T> holding the id, the date, and either
 * the model read from "data" or the ResponseError it carries when the result is "Failed".
 * JsonModel chooses how "data" is read: through T's own fromJson, or element by element when T is
 * a QList. The Envelope writers declared here put the same four-key shape back into bytes.
 */
#pragma once

#include <QDateTime>
#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QString>

#include "API/Models/ModelReading.h"
#include "API/Namespace.h"
#include "API/Pipeline/JsonDates.h"
#include "API/Pipeline/ResponseError.h"
#include "Core/Json.h"
#include <Quillmark/Result.h>

namespace QM::API {

// How a route's model is read from the envelope's "data": a model's own
// fromJson, or a list of them.
template <class T>
struct JsonModel {
    static Result<T, DecodingError> fromJson(Json::Value json, const Json::Path& path) {
        return T::fromJson(json, path);
    }
};

template <class T>
struct JsonModel<QList<T>> {
    static Result<QList<T>, DecodingError> fromJson(Json::Value json, const Json::Path& path) {
        using R = Result<QList<T>, DecodingError>;
        // Data that is not an array fails at the list's own path.
        if (!json.isArray()) return R::failure(DecodingError{path.toString(), QStringLiteral("expected an array")});
        QList<T> out;
        out.reserve(json.size());
        qsizetype i = 0;
        for (const Json::Value element : json) {
            // Each element is read at its own indexed path. The first element that fails stops the
            // read and its error is returned, so no partial list is ever produced.
            auto item = JsonModel<T>::fromJson(element, path.index(i++));
            if (!item.isSuccess()) return R::failure(item.error());
            out.append(std::move(item).value());
        }
        return R::success(std::move(out));
    }
};

// The envelope of every backend answer: {"id", "date", "result", "data"}.
template <class T>
struct Response {
    QString id;
    QDateTime date;
    Result<T, ResponseError> result;

    static Result<Response, DecodingError> fromJson(Json::Value json) {
        using R = Result<Response, DecodingError>;
        enum class Outcome { success, failure };
        static constexpr std::pair<const char*, Outcome> outcomes[] = {{"Success", Outcome::success},
                                                                       {"Failed", Outcome::failure}};
        // The reader gathers all four members and keeps the first error. The optionals below are
        // dereferenced only after reader.ok(), which guarantees they are set.
        Json::Reader reader(json);
        const QString id = reader.string("id");
        const auto date = ModelReading::date(reader, "date");
        // Only "Success" or "Failed" are accepted; any other result text makes the reader fail.
        const auto outcome = ModelReading::rawValue(reader, "result", outcomes);
        const auto data = reader.member("data", true);
        if (!reader.ok()) return R::failure(*reader.error());
        if (*outcome == Outcome::failure) {
            // A "Failed" envelope whose data cannot be read as a ResponseError fails the whole
            // envelope as a decoding error, not as a response error.
            auto error = ResponseError::fromJson(*data, reader.path().child("data"));
            if (!error.isSuccess()) return R::failure(error.error());
            return R::success(Response{id, *date, Result<T, ResponseError>::failure(error.value())});
        }
        // On "Success", data is read as the route's model. A model that fails to read fails the
        // whole envelope, with the error's path under "data".
        auto value = JsonModel<T>::fromJson(*data, reader.path().child("data"));
        if (!value.isSuccess()) return R::failure(value.error());
        return R::success(Response{id, *date, Result<T, ResponseError>::success(std::move(value).value())});
    }
};

namespace Envelope {

// Writes an envelope, keys in the order "id", "date", "result", "data".
QByteArray success(const QString& id, const QDateTime& date, const QJsonValue& data);
QByteArray failure(const QString& id, const QDateTime& date, const ResponseError& error);

} // namespace Envelope
} // namespace QM::API
