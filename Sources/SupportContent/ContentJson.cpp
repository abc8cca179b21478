/*
 * Reads two shapes of value that the content's models share, through a Json::Reader whose ok state
 * both functions check before and after they read.
 */
#include "SupportContent/ContentJson.h"

namespace QM::Support::ContentJson {

QStringList stringList(Json::Reader& reader, const QString& key) {
    QStringList out;
    const QJsonArray items = reader.array(key);
    // The loop stops once the reader has failed, whether in `array` or at an item, so the list
    // stays empty or partial.
    for (qsizetype i = 0; reader.ok() && i < items.size(); ++i) {
        if (!items.at(i).isString()) {
            // The key names the offending item, for example "ids[3]".
            reader.fail(key + QStringLiteral("[%1]").arg(i), QStringLiteral("expected a string"));
            break;
        }
        out.append(items.at(i).toString());
    }
    return out;
}

std::optional<double> optionalNumber(Json::Reader& reader, const QString& key) {
    // A missing key gives nullopt without failing the reader, as does a reader that has already
    // failed.
    if (!reader.ok() || !reader.contains(key)) return std::nullopt;
    const QJsonValue v = reader.value(key);
    if (!v.isDouble()) {
        reader.fail(key, QStringLiteral("expected a number"));
        return std::nullopt;
    }
    return v.toDouble();
}

} // namespace QM::Support::ContentJson
