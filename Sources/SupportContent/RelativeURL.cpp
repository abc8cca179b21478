/*
 * Keeps one process-wide content base URL, and the mode it was read in, behind a mutex that every
 * static member here takes. useHostMode records the host's mode and clears the cached URL, so
 * baseURL and mayFetch then reread the setting for that mode on first use. resolve turns text into
 * an absolute URL against a base, and fromJson applies it to a JSON string, with the shared base
 * as the default.
 */
#include "SupportContent/RelativeURL.h"

#include <mutex>
#include <optional>

#include <Quillmark/Mode.h>

#include "Core/Log.h"
#include "Core/SettingsTable.h"
#include "SupportContent/Namespace.h"

namespace QM::SupportContent {

namespace {

// Fields of Base are only touched while lock is held; an empty url means the setting must be read
// again.
struct Base {
    std::mutex lock;
    std::optional<Mode> hostMode;
    std::optional<QUrl> url;
    bool release = true; // the mode `url` was read in
};

Base& base() {
    static Base shared;
    return shared;
}

// Reads the base once per host mode; `b.lock` is held.
void readBase(Base& b) {
    if (b.url) return;
    // Until useHostMode has been called, the mode the process detects is used.
    const Mode mode = b.hostMode.value_or(Mode::detect());
    // For a stored path "/ttp", the step below gives "/ttp/", so "a.png" resolves to "/ttp/a.png"
    // instead of "/a.png".
    QUrl url = SettingsTable::supportContentBaseUrl.value(mode.isRelease());
    // The path always ends in "/" so relative paths land beside "support.json".
    if (!url.path().endsWith(u'/')) url.setPath(url.path() + u'/');
    b.url = url;
    b.release = mode.isRelease();
}

} // namespace

void RelativeURL::useHostMode(const Mode& mode) {
    Base& b = base();
    const std::lock_guard guard(b.lock);
    b.hostMode = mode;
    // Clearing url makes the next baseURL or mayFetch call reread the setting under the new mode.
    b.url.reset();
}

QUrl RelativeURL::baseURL() {
    Base& b = base();
    // Decoding on the pool reads it too.
    const std::lock_guard guard(b.lock);
    readBase(b);
    return *b.url;
}

bool RelativeURL::mayFetch(const QUrl& url) {
    Base& b = base();
    const std::lock_guard guard(b.lock);
    readBase(b);
    // Outside release mode any scheme passes; in release mode a URL with the scheme "http" is
    // refused.
    return !b.release || url.scheme() == QLatin1String("https");
}

Result<RelativeURL, QString> RelativeURL::resolve(const QString& text, const QUrl& base) {
    const QUrl relative(text, QUrl::StrictMode);
    // Empty text is refused here because, resolved, it would just give the base itself.
    if (text.isEmpty() || !relative.isValid())
        return Result<RelativeURL, QString>::failure(QStringLiteral("Invalid URL string: ") + Log::outside(text));
    const QUrl absolute = base.resolved(relative);
    if (!absolute.isValid())
        return Result<RelativeURL, QString>::failure(QStringLiteral("Invalid URL string: ") + Log::outside(text));
    return Result<RelativeURL, QString>::success(RelativeURL{absolute});
}

Result<RelativeURL, DecodingError> RelativeURL::fromJson(Json::Value json, const Json::Path& path) {
    if (!json.isString())
        return Result<RelativeURL, DecodingError>::failure({path.toString(), QStringLiteral("expected a string")});
    return resolve(json.toString()).mapError([&](const QString& message) {
        return DecodingError{path.toString(), message};
    });
}

} // namespace QM::SupportContent
