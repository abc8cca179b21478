#pragma once

#include <optional>

#include <QString>
#include <QUrl>

#include "API/Models/LoginEntryPoint.h"
#include "API/Models/LoginResponse.h"
#include "Architecture/WebFeature/WebFeatureConfiguration.h"
#include "Support/Content/Settings.h"

namespace QM::WebFeature {

using Kind = WebFeatureConfiguration::Kind;

// Everything that differs between the web features, in one table.
struct KindTraits {
    QString loadingTitle;
    QString icon;
    QString pageSetKey;
    LoginEntryPoint entryPoint;
    Support::LoadingFlow minimumDuration;
    std::optional<QUrl> LoginResponse::WebFeatureURLs::*url;
    QString pageTitle;
};

const KindTraits& traits(Kind kind);

} // namespace QM::WebFeature
