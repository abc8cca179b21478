/*
 * One row per web feature kind: the texts and keys of its loading and page screens, its login
 * entry point, and the member of the login's URLs that holds its page.
 */
#pragma once

#include <optional>

#include <QString>
#include <QUrl>

#include "API/Models/LoginEntryPoint.h"
#include "API/Models/LoginResponse.h"
#include "Architecture/Namespace.h"
#include "Architecture/WebFeature/WebFeatureConfiguration.h"
#include "SupportContent/Settings.h"

namespace QM::Architecture::WebFeature {

using Kind = WebFeatureConfiguration::Kind;

// Everything that differs between the web features, in one table.
struct KindTraits {
    QString loadingTitle;
    QString icon;
    QString pageSetKey;
    LoginEntryPoint entryPoint;
    SupportContent::LoadingFlow minimumDuration;
    // A member pointer into the login's web feature URLs, read with .* in pageURL.
    std::optional<QUrl> LoginResponse::WebFeatureURLs::*url;
    QString pageTitle;
};

const KindTraits& traits(Kind kind);

} // namespace QM::Architecture::WebFeature
