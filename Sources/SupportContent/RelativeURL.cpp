#include "SupportContent/RelativeURL.h"

#include <Quillmark/Mode.h>

#include "Core/SettingsTable.h"

namespace QM::Support {

const QUrl& RelativeURL::baseURL() {
    static const QUrl base = [] {
        QUrl url = SettingsTable::supportContentBaseUrl.value(Mode::detect().isRelease());
        // The path always ends in "/" so relative paths land beside "support.json".
        if (!url.path().endsWith(u'/')) url.setPath(url.path() + u'/');
        return url;
    }();
    return base;
}

Result<RelativeURL, QString> RelativeURL::resolve(const QString& text, const QUrl& base) {
    const QUrl relative(text, QUrl::StrictMode);
    if (text.isEmpty() || !relative.isValid()) return Result<RelativeURL, QString>::failure(QStringLiteral("Invalid URL string: ") + text);
    const QUrl absolute = base.resolved(relative);
    if (!absolute.isValid()) return Result<RelativeURL, QString>::failure(QStringLiteral("Invalid URL string: ") + text);
    return Result<RelativeURL, QString>::success(RelativeURL{absolute});
}

Result<RelativeURL, DecodingError> RelativeURL::fromJson(Json::Value json, const Json::Path& path) {
    if (!json.isString()) return Result<RelativeURL, DecodingError>::failure({path.toString(), QStringLiteral("expected a string")});
    return resolve(json.toString()).mapError([&](const QString& message) { return DecodingError{path.toString(), message}; });
}

} // namespace QM::Support
