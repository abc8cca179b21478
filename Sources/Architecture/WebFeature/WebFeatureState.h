#pragma once

#include <variant>

#include <QDateTime>
#include <QList>
#include <QUrl>

#include "Architecture/Namespace.h"
#include "Architecture/WebFeature/WebFeatureAction.h"
#include "Core/Loadable.h"

namespace QM::Architecture::WebFeature {

// A screen the feature asks for: its page, or the root loading screen.
struct Navigation {
    struct Feature {
        QUrl url;
        friend bool operator==(const Feature&, const Feature&) = default;
    };
    struct Login {
        friend bool operator==(const Login&, const Login&) = default;
    };

    std::variant<Feature, Login> value;

    static Navigation feature(QUrl url) { return {Feature{std::move(url)}}; }
    static Navigation login() { return {Login{}}; }
    const QUrl* featureURL() const {
        const auto* f = std::get_if<Feature>(&value);
        return f ? &f->url : nullptr;
    }
    friend bool operator==(const Navigation&, const Navigation&) = default;
};

struct State {
    InitialLoad<Action> initialLoad = InitialLoad<Action>::idle();
    // Oldest first; entries are only ever appended.
    QList<Navigation> navigation{Navigation::login()};
    // When the current login began.
    QDateTime loadStart = QDateTime::fromMSecsSinceEpoch(0, Qt::UTC);

    friend bool operator==(const State&, const State&) = default;
};

} // namespace QM::Architecture::WebFeature
