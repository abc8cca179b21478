/*
 * Reads and writes a page set. When order_randomly is true, its page ids are shuffled once at
 * reading, and that order stays fixed for the life of that package.
 */
#include "SupportContent/PageSet.h"

#include <QRandomGenerator>

#include "SupportContent/ContentJson.h"
#include "SupportContent/Namespace.h"

namespace QM::SupportContent {

Result<PageSet, DecodingError> PageSet::fromJson(Json::Value json, const Json::Path& path) {
    Json::Reader r(json, path);
    PageSet s;
    s.id = r.string("id");
    s.orderRandomly = r.boolean("order_randomly");
    s.offsetRandomly = r.boolean("offset_randomly");
    s.target = r.optionalModel<Target>("target");
    s.ids = r.stringList("ids");
    if (r.ok() && s.orderRandomly) {
        // Fisher-Yates: the order is drawn once per reading and kept for the package's life.
        auto* random = QRandomGenerator::system();
        // Each step swaps position i with a random index from 0 to i. With three ids, i=2 draws
        // from 0..2, then i=1 draws from 0..1; lists of zero or one id are left as they are.
        for (qsizetype i = s.ids.size() - 1; i > 0; --i)
            s.ids.swapItemsAt(i, qsizetype(random->bounded(quint64(i) + 1)));
    }
    return r.finish(std::move(s));
}

QJsonObject PageSet::toJson() const {
    QJsonObject o{{QStringLiteral("id"), id},
                  {QStringLiteral("ids"), QJsonArray::fromStringList(ids)},
                  {QStringLiteral("order_randomly"), orderRandomly},
                  {QStringLiteral("offset_randomly"), offsetRandomly}};
    ContentJson::putOptional(o, QStringLiteral("target"), target, [](const Target& t) { return t.toJson(); });
    return o;
}

} // namespace QM::SupportContent
