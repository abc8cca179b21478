/*
 * Builds a small support package for tests. supportPackageJson assembles it as a JSON object with
 * one category, two articles, one video, three pages, one page set and a settings block.
 * supportPackageBytes encodes any such object, so a test can first edit the fixture object and
 * then decode the result. The references point inside the package: both articles name category c1
 * and video v1, and the video names article a1 back.
 */
#pragma once

#include <QByteArray>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace QM::Test {

// A small, valid "support.json" with every kind of element.
inline QJsonObject supportPackageJson() {
    // Title and url are built from the id, so "a2" gives "Article a2" and "articles/a2.md". The
    // kind and poster vary per call, which lets a1 share "posters/shared.png" with the video while
    // a2 has its own poster.
    auto article = [](const char* id, const char* kind, const char* poster) {
        return QJsonObject{{"id", id},
                           {"title", QStringLiteral("Article %1").arg(id)},
                           {"category", "c1"},
                           {"url", QStringLiteral("articles/%1.md").arg(id)},
                           {"kind", kind},
                           {"poster_url", poster},
                           {"related_videos", QJsonArray{"v1"}},
                           {"theme", "dark"}};
    };
    // The pages differ in which optional fields they carry: p1 has content, image and duration, p2
    // has only a duration, and p3 has neither, so decoders can be checked on absent fields. One
    // minimum duration is fractional (2.5) and the other is whole (1).
    return QJsonObject{
        {"categories", QJsonArray{QJsonObject{{"id", "c1"}, {"name", "Getting started"}, {"symbol", "star"}}}},
        {"articles",
         QJsonArray{article("a1", "markdown", "posters/shared.png"), article("a2", "link", "posters/a2.png")}},
        {"videos", QJsonArray{QJsonObject{{"id", "v1"},
                                          {"category", "c1"},
                                          {"url", "videos/v1.mp4"},
                                          {"poster_url", "posters/shared.png"},
                                          {"related_articles", QJsonArray{"a1"}},
                                          {"context", "tap card"}}}},
        {"pages", QJsonArray{QJsonObject{{"id", "p1"},
                                         {"title", "Hold the card"},
                                         {"content", "Keep it *still*."},
                                         {"image_url", "pages/p1.png"},
                                         {"duration", 3}},
                             QJsonObject{{"id", "p2"}, {"title", "Almost there"}, {"duration", 5}},
                             QJsonObject{{"id", "p3"}, {"title", "Done"}}}},
        {"page_sets", QJsonArray{QJsonObject{{"id", "loading-ttp"},
                                             {"ids", QJsonArray{"p1", "p2", "p3"}},
                                             {"order_randomly", false},
                                             {"offset_randomly", false}}}},
        {"settings", QJsonObject{{"minimum_durations", QJsonObject{{"ttp", 2.5}, {"invoicing", 1}}}}}};
}

// The default argument encodes the unchanged fixture. Compact output has no whitespace, so a byte
// cut such as left(200) lands in the middle of the document.
inline QByteArray supportPackageBytes(const QJsonObject& json = supportPackageJson()) {
    return QJsonDocument(json).toJson(QJsonDocument::Compact);
}

} // namespace QM::Test
