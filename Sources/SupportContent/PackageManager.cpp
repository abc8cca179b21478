/*
 * Runs the support package's life in one process. The manager first seeds the cache with the
 * bundled copy, synchronously. Then, on the main thread, it downloads support.json, decodes and
 * caches it on the work pool, and falls back to the cached copy. It publishes the result through a
 * current-value subject and finally prefetches every poster and page image. A Manager is built
 * only through make, which wraps it in a shared_ptr before start, because start and run call
 * shared_from_this.
 */
#include "SupportContent/PackageManager.h"

#include <functional>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFuture>
#include <QPromise>
#include <QSaveFile>
#include <QSet>
#include <QStandardPaths>
#include <QThreadPool>

#include <qcoro/qcorofuture.h>

#include "Core/Log.h"
#include "Core/SettingsTable.h"
#include "Core/WorkPool.h"
#include "SupportContent/ContentSession.h"
#include "SupportContent/Namespace.h"

namespace QM::SupportContent {

namespace {

const QString kFileName = QStringLiteral("support.json");

// Runs `work` on the kit's pool; awaiting the future resumes on the awaiting thread.
template <class F>
auto inBackground(F work) -> QFuture<decltype(work())> {
    using T = decltype(work());
    // The promise is shared with the worker lambda, so it lives until the result is added even if
    // the caller drops its future. start is called before the work is queued, so the future is
    // running from the outset.
    auto promise = std::make_shared<QPromise<T>>();
    QFuture<T> future = promise->future();
    promise->start();
    WorkPool::shared().start([promise, work = std::move(work)]() mutable {
        promise->addResult(work());
        promise->finish();
    });
    return future;
}

using Decoded = Result<Package, QString>;

Decoded decodeBytes(const QByteArray& bytes, const HostApp& host) {
    return Package::decode(bytes, host).mapError([](const DecodingError& e) { return e.description(); });
}

// Decodes first: a body that is not a package never replaces the cached copy.
Decoded decodeAndKeep(const QByteArray& bytes, const HostApp& host, const QString& path) {
    auto decoded = decodeBytes(bytes, host);
    if (!decoded.isSuccess()) return decoded;
    // This is checked after decoding, so a valid body with no cache location is still reported as
    // a failure, and fetch goes on to its cache fallback.
    if (path.isEmpty()) return Decoded::failure(QStringLiteral("no caches directory"));
    QDir().mkpath(QFileInfo(path).absolutePath());
    // QSaveFile writes to a temporary file and replaces the target only on commit, so a failed
    // write leaves the previous cached copy whole.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
        return Decoded::failure(file.errorString());
    return decoded;
}

Decoded readCached(const QString& path, const HostApp& host) {
    if (path.isEmpty()) return Decoded::failure(QStringLiteral("no caches directory"));
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return Decoded::failure(file.errorString());
    // Only the raw bytes are stored, so the cached copy is filtered against the current host again
    // on every read.
    return decodeBytes(file.readAll(), host);
}

QCoro::Task<> cacheAsset(QUrl url, std::function<void(const QString&)> print, std::chrono::milliseconds timeout) {
    ContentSession& session = ContentSession::shared();
    // The address is the package's, decoded: quoted, so that it neither breaks the line nor
    // speaks to the terminal.
    if (session.isCached(url)) {
        print(Log::outside(url.fileName()) + QStringLiteral(" is already cached, skipping download"));
        co_return;
    }
    // Loaded as the screens load a picture: a screen already loading it shares this download,
    // and a 200 answer is stored.
    QCoro::Task<ContentSession::Download> request = session.get(url, true, true, timeout);
    const ContentSession::Download download = co_await request;
    // Only a 200 answer is announced as cached; any other successful status prints nothing.
    if (!download.succeeded()) {
        print(QStringLiteral("Error caching ") + Log::outside(url.toString()) + QStringLiteral(": ") +
              Log::outside(download.error));
    } else if (download.status == 200) {
        print(Log::outside(url.fileName()) + QStringLiteral(" cached successfully"));
    }
}

} // namespace

Package::Manager::Configuration Package::Manager::Configuration::standard() {
    Configuration c;
    c.packageURL = RelativeURL::baseURL().resolved(QUrl(kFileName));
    c.cacheDirectory = QStandardPaths::writableLocation(QStandardPaths::CacheLocation);
    c.bundledPackagePath = SettingsTable::supportBundledPackage.value();
    // The URL cache sits inside the cache directory, so without a cache location there is none,
    // and start installs no cache.
    if (!c.cacheDirectory.isEmpty())
        c.urlCacheDirectory = QDir(c.cacheDirectory).filePath(QStringLiteral("co.quillmark.urlCache"));
    c.host = HostApp::current();
    return c;
}

Package::Manager& Package::Manager::shared() {
    // Held by a static shared_ptr, so the manager and its running task stay alive for the whole
    // process.
    static const std::shared_ptr<Manager> instance = make(Configuration::standard());
    return *instance;
}

std::shared_ptr<Package::Manager> Package::Manager::make(Configuration configuration) {
    std::shared_ptr<Manager> manager(new Manager(std::move(configuration)));
    manager->start();
    return manager;
}

Package::Manager::Manager(Configuration configuration) : configuration_(std::move(configuration)) {
    if (!configuration_.print) configuration_.print = [](const QString& line) { Log::print(line); };
}

void Package::Manager::start() {
    if (!configuration_.urlCacheDirectory.isEmpty())
        ContentSession::shared().installCache(configuration_.urlCacheDirectory);
    // Seeding happens synchronously, before the download is queued, so fetch's fallback can find a
    // cached file on first launch.
    copyBundledPackageIfNeeded();
    // The network session lives on the main thread, so the task runs there; file work
    // and decoding go to the pool.
    auto self = shared_from_this();
    auto* app = QCoreApplication::instance();
    // Without a QCoreApplication the task is never queued: no package is published and isFinished
    // stays false.
    if (!app) return;
    // The queued lambda holds a shared_ptr to the manager until run is invoked on the
    // application's thread.
    QMetaObject::invokeMethod(
        app, [self] { self->run(); }, Qt::QueuedConnection);
}

QString Package::Manager::cachedPackagePath() const {
    if (configuration_.cacheDirectory.isEmpty()) return {};
    return QDir(configuration_.cacheDirectory).filePath(kFileName);
}

Subscription Package::Manager::subscribe(std::function<void(const std::optional<Package>&)> callback) {
    return package_.subscribe(std::move(callback));
}

std::chrono::milliseconds Package::Manager::minimumDuration(LoadingFlow flow) const {
    return Package::minimumDuration(package(), flow);
}

void Package::Manager::copyBundledPackageIfNeeded() {
    if (configuration_.bundledPackagePath.isEmpty() || !QFile::exists(configuration_.bundledPackagePath)) {
        Log::shared().log(QStringLiteral("support.json: not found in bundle"), Log::Severity::error);
        return;
    }
    const QString cached = cachedPackagePath();
    // An existing cached copy is never overwritten, so a package saved by an earlier download
    // takes precedence over the bundled one.
    if (!cached.isEmpty() && QFile::exists(cached)) return;
    QString error;
    if (cached.isEmpty()) {
        error = QStringLiteral("no caches directory");
    } else {
        QDir().mkpath(configuration_.cacheDirectory);
        QFile source(configuration_.bundledPackagePath);
        if (!QFile::copy(configuration_.bundledPackagePath, cached)) error = source.errorString();
        else QFile::setPermissions(cached, QFile::ReadOwner | QFile::WriteOwner); // resources copy read-only
    }
    if (error.isEmpty())
        Log::shared().log(QStringLiteral("*** support.json: copied to caches directory"), Log::Severity::info);
    else Log::shared().log(QStringLiteral("*** error copying support.json: ") + error, Log::Severity::info);
}

QCoro::Task<> Package::Manager::run() {
    // fetch must complete before cacheAssets runs, because cacheAssets reads the package that
    // fetch publishes; finished_ is set only after both.
    auto self = shared_from_this(); // the task holds the manager
    co_await fetch();
    co_await cacheAssets();
    finished_ = true;
}

QCoro::Task<> Package::Manager::fetch() {
    // Temporaries stay out of the awaited expressions: the compiler mishandles them there.
    QCoro::Task<ContentSession::Download> request =
        ContentSession::shared().get(configuration_.packageURL, false, true, configuration_.timeout);
    const ContentSession::Download download = co_await request;

    // Starts out as the download's error, so that a failed request goes through the same logging
    // and cache fallback below.
    Decoded outcome = Decoded::failure(download.error);
    if (download.succeeded()) {
        QFuture<Decoded> work =
            inBackground(std::bind(&decodeAndKeep, download.body, configuration_.host, cachedPackagePath()));
        outcome = co_await work;
    }
    if (outcome.isSuccess()) {
        Log::shared().log(QStringLiteral("support.json downloaded and saved to caches directory"), Log::Severity::info);
        package_.send(std::move(outcome).value());
        co_return;
    }
    Log::shared().log(QStringLiteral("*** Couldn't download or decode support package: ") + outcome.error(),
                      Log::Severity::error);

    // The fallback may read the bundled copy seeded at start or a package saved by an earlier run;
    // if this read also fails, the package stays empty.
    QFuture<Decoded> read = inBackground(std::bind(&readCached, cachedPackagePath(), configuration_.host));
    Decoded cached = co_await read;
    if (cached.isSuccess()) package_.send(std::move(cached).value());
    else
        Log::shared().log(QStringLiteral("*** Couldn't read cached support package: ") + cached.error(),
                          Log::Severity::error);
}

QCoro::Task<> Package::Manager::cacheAssets() {
    const auto& current = package();
    if (!current) {
        configuration_.print(QStringLiteral("No support package available for caching assets"));
        co_return;
    }
    // A set, so a picture shared by several entries is requested only once. Videos and articles
    // always add their poster; pages add one only when they have an image.
    QSet<QUrl> urls;
    for (const Video& video : current->videos) urls.insert(video.posterURL.value);
    for (const Article& article : current->articles) urls.insert(article.posterURL.value);
    for (const Page& page : current->pages)
        if (page.imageURL) urls.insert(page.imageURL->value);

    // Every download starts before the first is awaited, so they run side by side.
    std::vector<QCoro::Task<>> children;
    for (const QUrl& url : urls) children.push_back(cacheAsset(url, configuration_.print, configuration_.timeout));
    for (auto& child : children) co_await child;
}

} // namespace QM::SupportContent
