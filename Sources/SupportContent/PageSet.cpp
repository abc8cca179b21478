#include "SupportContent/PageSet.h"

#include <QRandomGenerator>

#include "SupportContent/ContentJson.h"

namespace QM::Support {

Result<PageSet, DecodingError> PageSet::fromJson(const QJsonValue& json, const QString& path) {
    Json::Reader r(json, path);
    PageSet s;
    s.id = r.string(QStringLiteral("id"));
    s.orderRandomly = r.boolean(QStringLiteral("order_randomly"));
    s.offsetRandomly = r.boolean(QStringLiteral("offset_randomly"));
    s.target = r.optionalModel<Target>(QStringLiteral("target"));
    s.ids = ContentJson::stringList(r, QStringLiteral("ids"));
    if (r.ok() && s.orderRandomly) {
        // Fisher-Yates: the order is drawn once per reading and kept for the package's life.
        auto* random = QRandomGenerator::system();
        for (qsizetype i = s.ids.size() - 1; i > 0; --i) s.ids.swapItemsAt(i, qsizetype(random->bounded(quint64(i) + 1)));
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

} // namespace QM::Support
