#pragma once

#include <chrono>
#include <optional>

#include <QByteArray>
#include <QHash>
#include <QJsonObject>
#include <QList>

#include "Core/Json.h"
#include "SupportContent/Article.h"
#include "SupportContent/Category.h"
#include "SupportContent/Namespace.h"
#include "SupportContent/Page.h"
#include "SupportContent/PageSet.h"
#include "SupportContent/Settings.h"
#include "SupportContent/Target.h"
#include "SupportContent/Video.h"

namespace QM::SupportContent {

// The support content of "support.json", already filtered for the running host app.
struct Package {
    class Manager; // Support/Content/PackageManager.h

    QList<Category> categories;
    QList<Article> articles;
    QList<Video> videos;
    QList<Page> pages;
    QList<PageSet> pageSets;
    std::optional<Settings> settings; // always present in a package read from a file

    // Reads a whole document; one bad element fails it all, and elements whose
    // target does not match `host` are dropped.
    static Result<Package, DecodingError> decode(const QByteArray& bytes, const HostApp& host = HostApp::current());
    static Result<Package, DecodingError> fromJson(Json::Value json, const HostApp& host);
    QJsonObject toJson() const;

    // By id; a later duplicate wins.
    QHash<QString, PageSet> pageSetsByID() const;
    QHash<QString, Page> pagesByID() const;
    QHash<QString, Category> categoriesByID() const;

    // The least time a flow's loading screen stays up; 0 when any level is missing.
    std::chrono::milliseconds minimumDuration(LoadingFlow flow) const;
    static std::chrono::milliseconds minimumDuration(const std::optional<Package>& package, LoadingFlow flow);

    friend bool operator==(const Package&, const Package&) = default;
};

} // namespace QM::SupportContent
