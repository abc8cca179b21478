/*
 * Turns a support.json document into a Package whose lists keep only the elements aimed at the
 * given host. It also writes a Package back to JSON and derives id lookups and clamped minimum
 * durations from it. Decoding goes from bytes to a parsed document, then to a Json::Reader that
 * reads each list and the settings. Finally finish yields either the package or the error.
 */
#include "SupportContent/Package.h"

#include <cmath>

#include <QJsonArray>

#include "SupportContent/Namespace.h"

namespace QM::SupportContent {

namespace {

template <class T>
QList<T> matching(QList<T> items, const HostApp& host) {
    // removeIf drops, in place, every item that Target::matches rejects for this host; the list is
    // taken by value, so the moved-in copy is what gets filtered.
    items.removeIf([&](const T& item) { return !Target::matches(item.target, host); });
    return items;
}

template <class T>
QJsonArray toArray(const QList<T>& items) {
    QJsonArray out;
    for (const T& item : items) out.append(item.toJson());
    return out;
}

template <class T>
QHash<QString, T> byID(const QList<T>& items) {
    QHash<QString, T> out;
    // QHash::insert replaces the value of an existing key, which is how a later duplicate id wins.
    for (const T& item : items) out.insert(item.id, item);
    return out;
}

} // namespace

Result<Package, DecodingError> Package::decode(const QByteArray& bytes, const HostApp& host) {
    const auto document = Json::Document::parse(bytes);
    if (!document.isSuccess()) return Result<Package, DecodingError>::failure(document.error());
    return fromJson(document.value().root(), host);
}

Result<Package, DecodingError> Package::fromJson(Json::Value json, const HostApp& host) {
    Json::Reader r(json);
    Package p;
    p.categories = r.list<Category>("categories");
    p.articles = r.list<Article>("articles");
    p.videos = r.list<Video>("videos");
    p.pages = r.list<Page>("pages");
    p.pageSets = r.list<PageSet>("page_sets");
    // Filtering waits until all five lists have been read without error.
    if (r.ok()) {
        p.categories = matching(std::move(p.categories), host);
        p.articles = matching(std::move(p.articles), host);
        p.videos = matching(std::move(p.videos), host);
        p.pages = matching(std::move(p.pages), host);
        p.pageSets = matching(std::move(p.pageSets), host);
    }
    p.settings = r.model<Settings>("settings");
    return r.finish(std::move(p));
}

QJsonObject Package::toJson() const {
    QJsonObject o{{QStringLiteral("categories"), toArray(categories)},
                  {QStringLiteral("articles"), toArray(articles)},
                  {QStringLiteral("videos"), toArray(videos)},
                  {QStringLiteral("pages"), toArray(pages)},
                  {QStringLiteral("page_sets"), toArray(pageSets)}};
    // A package without settings writes no "settings" key at all.
    if (settings) o.insert(QStringLiteral("settings"), settings->toJson());
    return o;
}

QHash<QString, PageSet> Package::pageSetsByID() const { return byID(pageSets); }
QHash<QString, Page> Package::pagesByID() const { return byID(pages); }
QHash<QString, Category> Package::categoriesByID() const { return byID(categories); }

std::chrono::milliseconds Package::minimumDuration(LoadingFlow flow) const {
    if (!settings || !settings->minimumDurations) return std::chrono::milliseconds(0);
    const auto seconds = settings->minimumDurations->seconds(flow);
    // Negative or non-finite values from the file mean no wait rather than a bogus one.
    if (!seconds || !std::isfinite(*seconds) || *seconds <= 0) return std::chrono::milliseconds(0);
    // Seconds are capped at one day and rounded to whole milliseconds: 1.5 gives 1500 ms, 100000
    // gives 86,400,000 ms, and 0.0004 rounds to 0 ms.
    return std::chrono::milliseconds(qint64(std::llround(std::min(*seconds, 86400.0) * 1000.0)));
}

std::chrono::milliseconds Package::minimumDuration(const std::optional<Package>& package, LoadingFlow flow) {
    return package ? package->minimumDuration(flow) : std::chrono::milliseconds(0);
}

} // namespace QM::SupportContent
