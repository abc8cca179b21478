/*
 * Drives Package::Manager against a local TestServer that its own main creates and names, through
 * the SUPPORT_CONTENT_BASE_URL setting, as the content base. The tests check which copy of the
 * support package wins (bundled, cached or downloaded), what the manager logs and prints, and how
 * ContentSession stores and fetches the package's pictures. Each test routes /ttp/support.json and
 * picture paths to the replies it needs, then calls launch. launch builds a manager over that
 * test's cache folder, waits for it to finish, and returns it with the log and printed lines of
 * that run. The server and ContentSession::shared() are single objects for the whole run.
 */
#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include "ContentFixture.h"
#include "Core/Log.h"
#include "Core/Setting.h"
#include "SupportContent/ContentSession.h"
#include "SupportContent/PackageManager.h"
#include "Harness/EventTimeout.h"
#include "Harness/PrereleaseBuild.h"
#include "Harness/TestServer.h"

using namespace QM;
using namespace QM::SupportContent;
using Test::TestServer;

namespace {
// Set in main before qExec; every test dereferences it, so these tests run only under that main.
TestServer* server = nullptr;
// The same host goes to each manager and to Package::decode, so expected packages are decoded as
// the manager would decode them.
const HostApp kHost{QStringLiteral("co.example.pos"), QStringLiteral("2.1.0")};

TestServer::Reply answer(int status, const QByteArray& body, const QByteArray& contentType) {
    TestServer::Reply reply;
    reply.status = status;
    reply.body = body;
    reply.contentType = contentType;
    return reply;
}

// Encodes a 4×4 red PNG in memory, so a picture body can be checked to decode with
// QImage::fromData.
QByteArray pngBytes() {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImage image(4, 4, QImage::Format_RGB32);
    image.fill(Qt::red);
    image.save(&buffer, "PNG");
    return bytes;
}

// A failed open records a test failure and returns from this helper only.
void writeFile(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// An unreadable file gives an empty array, so comparing it with expected bytes fails instead of
// throwing.
QByteArray readFile(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QStringList logLinesSince(qsizetype start) {
    QStringList lines;
    const auto entries = Log::shared().entries();
    for (qsizetype i = start; i < entries.size(); ++i) lines << entries[i].line;
    return lines;
}
} // namespace

class PackageManagerTest : public QObject {
    Q_OBJECT
private:
    // What one manager run leaves: the manager, the log lines added during it and the lines passed
    // to its print callback.
    struct Run {
        std::shared_ptr<Package::Manager> manager;
        QStringList logLines;
        QStringList printed;
    };

    // Runs one manager to its end over the given caches and bundle. Its downloads' time-out is
    // one no answer of the local server reaches, however busy the machine, unless a test says.
    Run launch(const QString& cacheDir, const QString& bundled,
               std::chrono::milliseconds timeout = std::chrono::seconds(30),
               const std::function<void()>& whileRunning = {}) {
        // Shared so the print callback, which the manager keeps, still has somewhere to write
        // after launch returns; Run takes a copy at return.
        auto printed = std::make_shared<QStringList>();
        Package::Manager::Configuration c;
        c.packageURL = server->url(QStringLiteral("/ttp/support.json"));
        c.cacheDirectory = cacheDir;
        c.bundledPackagePath = bundled;
        // The disk cache for pictures sits inside the test's cache folder, so deleting it touches
        // no other test.
        c.urlCacheDirectory = cacheDir + QStringLiteral("/co.quillmark.urlCache");
        c.host = kHost;
        c.timeout = timeout;
        c.print = [printed](const QString& line) { printed->append(line); };
        // Read before make so lines the manager logs as it starts are included.
        const auto start = Log::shared().entries().size();
        auto manager = Package::Manager::make(c);
        // Called after the manager starts and before the wait, so a test can act while its
        // downloads are under way.
        if (whileRunning) whileRunning();
        // Processes events until the manager finishes or eventTimeoutMs passes; on time-out the
        // run is still returned, so the test's own checks fail.
        if (!QTest::qWaitFor([&] { return manager->isFinished(); }, Test::eventTimeoutMs))
            qWarning("manager did not finish");
        return Run{manager, logLinesSince(start), *printed};
    }

    QTemporaryDir dir_;
    QString bundlePath_;
    QByteArray bundled_ = Test::supportPackageBytes();

private slots:
    void initTestCase() {
        QVERIFY(dir_.isValid());
        // One bundle file, written once here, serves every test that passes bundlePath_.
        bundlePath_ = dir_.filePath("bundle-support.json");
        writeFile(bundlePath_, bundled_);
        const QByteArray png = pngBytes();
        // Any poster path answers 200 with a real PNG.
        server->route("GET", "/ttp/posters/*", [png](const TestServer::Request&) {
            TestServer::Reply reply = answer(200, png, "image/png");
            return reply;
        });
        // The page's picture answers 404, so a test can check an error answer is neither stored
        // nor reported.
        server->route("GET", "/ttp/pages/p1.png",
                      [](const TestServer::Request&) { return answer(404, "missing", "text/plain"); });
    }

    void firstLaunchOfflineSeedsAndReadsTheBundledCopy() {
        const QString cache = dir_.filePath("first");
        server->route("GET", "/ttp/support.json", [](const TestServer::Request&) {
            TestServer::Reply reply;
            // The server drops the connection, so the download fails without an HTTP answer.
            reply.drop = true;
            return reply;
        });
        const auto run = launch(cache, bundlePath_);
        // With an empty cache folder, the bundled copy is seeded before the download is tried, so
        // the seeding line comes first.
        QCOMPARE(run.logLines.value(0), QStringLiteral("*** support.json: copied to caches directory"));
        QVERIFY(run.logLines.value(1).startsWith("*** Couldn't download or decode support package: "));
        QCOMPARE(run.logLines.size(), 2);
        QVERIFY(run.manager->package().has_value());
        QCOMPARE(*run.manager->package(), Package::decode(bundled_, kHost).value());
        // 2500 ms is what the bundled fixture gives for tapToPay, showing the bundled copy's
        // settings are in force.
        QCOMPARE(run.manager->minimumDuration(LoadingFlow::tapToPay).count(), 2500);
    }

    void secondLaunchOnlineReplacesTheCachedCopy() {
        const QString cache = dir_.filePath("second");
        QJsonObject newer = Test::supportPackageJson();
        // Minimum durations are given in seconds: ttp 7 reads back as 7000 ms below.
        newer["settings"] = QJsonObject{{"minimum_durations", QJsonObject{{"ttp", 7}}}};
        const QByteArray newerBytes = Test::supportPackageBytes(newer);
        server->route("GET", "/ttp/support.json",
                      [newerBytes](const TestServer::Request&) { return TestServer::Reply::json(newerBytes); });
        // The first launch seeds the cache from the bundle and saves the download; the second
        // finds a cache, so its only log line is the download's.
        launch(cache, bundlePath_); // seeds, downloads
        const auto run = launch(cache, bundlePath_);
        QCOMPARE(run.logLines, QStringList{"support.json downloaded and saved to caches directory"});
        // The cached file holds the downloaded bytes exactly.
        QCOMPARE(readFile(run.manager->cachedPackagePath()), newerBytes);
        QCOMPARE(run.manager->minimumDuration(LoadingFlow::tapToPay).count(), 7000);
    }

    void aBadDownloadKeepsTheLastGoodCopy_data() {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<int>("truncateAt");
        // truncateAt -1 sends the whole body; the truncated row cuts a valid package after 100
        // bytes.
        QTest::newRow("error page") << 503 << QByteArray("<html>Service Unavailable</html>") << -1;
        QTest::newRow("200 but not a package") << 200 << QByteArray(R"({"categories": []})") << -1;
        QTest::newRow("truncated") << 200 << Test::supportPackageBytes() << 100;
        QJsonObject wrong = Test::supportPackageJson();
        // A video with only an id decodes as the wrong shape, although the JSON parses.
        wrong["videos"] = QJsonArray{QJsonObject{{"id", "v"}}};
        QTest::newRow("wrong types") << 200 << Test::supportPackageBytes(wrong) << -1;
    }

    void aBadDownloadKeepsTheLastGoodCopy() {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(int, truncateAt);
        const QString cache = dir_.filePath(QStringLiteral("bad-%1").arg(QTest::currentDataTag()));
        QDir().mkpath(cache);
        const QByteArray good = Test::supportPackageBytes();
        // A good copy is already cached, so nothing is seeded and the failed download is the only
        // log line.
        writeFile(cache + "/support.json", good);
        server->route("GET", "/ttp/support.json", [=](const TestServer::Request&) {
            TestServer::Reply reply = answer(status, body, "text/html");
            reply.truncateAt = truncateAt;
            return reply;
        });
        const auto run = launch(cache, bundlePath_);
        QCOMPARE(run.logLines.size(), 1);
        QVERIFY(run.logLines[0].startsWith("*** Couldn't download or decode support package: "));
        // The bad download did not overwrite the cached file.
        QCOMPARE(readFile(cache + "/support.json"), good);
        QCOMPARE(*run.manager->package(), Package::decode(good, kHost).value());
    }

    void aTimedOutDownloadFallsBackToTheCache() {
        const QString cache = dir_.filePath("slow");
        server->route("GET", "/ttp/support.json", [](const TestServer::Request&) {
            TestServer::Reply reply = TestServer::Reply::json(Test::supportPackageBytes());
            reply.delayMs = 600'000; // never within the test: only the download's time-out ends it
            return reply;
        });
        // A 300 ms time-out ends the download long before the 600 s delay, so the package comes
        // from the copy seeded from the bundle.
        const auto run = launch(cache, bundlePath_, std::chrono::milliseconds(300));
        QVERIFY(run.manager->package().has_value());
        // The seeding line comes before it, so the failure is checked as the last line.
        QVERIFY(run.logLines.last().startsWith("*** Couldn't download or decode support package: "));
    }

    void withoutAnyCopyThePackageStaysNone() {
        const QString cache = dir_.filePath("none");
        server->route("GET", "/ttp/support.json", [](const TestServer::Request&) {
            TestServer::Reply reply;
            reply.drop = true;
            return reply;
        });
        // A bundle path that does not exist leaves the manager with no copy at all.
        const auto run = launch(cache, dir_.filePath("no-such-bundle.json"));
        // Three lines in order: no bundle, failed download, then an unreadable cache.
        QCOMPARE(run.logLines.size(), 3);
        QCOMPARE(run.logLines[0], QStringLiteral("support.json: not found in bundle"));
        QVERIFY(run.logLines[1].startsWith("*** Couldn't download or decode support package: "));
        QVERIFY(run.logLines[2].startsWith("*** Couldn't read cached support package: "));
        QVERIFY(!run.manager->package().has_value());
        // With no package the minimum duration is zero.
        QCOMPARE(run.manager->minimumDuration(LoadingFlow::tapToPay).count(), 0);
        // The pre-load reports once that it has no package to take pictures from.
        QCOMPARE(run.printed, QStringList{"No support package available for caching assets"});
    }

    void aNewerBundledCopyDoesNotReplaceTheCache() {
        const QString cache = dir_.filePath("newer-bundle");
        QDir().mkpath(cache);
        QJsonObject old = Test::supportPackageJson();
        // Empty settings in the cached copy give tapToPay 0 ms, unlike the bundle's 2500 ms.
        old["settings"] = QJsonObject{};
        writeFile(cache + "/support.json", Test::supportPackageBytes(old));
        server->route("GET", "/ttp/support.json",
                      [](const TestServer::Request&) { return answer(500, {}, "text/plain"); });
        const auto run = launch(cache, bundlePath_);
        QCOMPARE(readFile(cache + "/support.json"), Test::supportPackageBytes(old));
        // 0 ms shows the cached copy stayed in force; the server answers 500, so nothing was
        // downloaded.
        QCOMPARE(run.manager->minimumDuration(LoadingFlow::tapToPay).count(), 0);
    }

    void picturesArePreloadedOnceAndOnlyOn200() {
        const QString cache = dir_.filePath("assets");
        server->route("GET", "/ttp/support.json",
                      [](const TestServer::Request&) { return TestServer::Reply::json(Test::supportPackageBytes()); });
        server->clearRequests();
        const auto run = launch(cache, bundlePath_);
        // shared.png serves an article and a video: one download.
        QCOMPARE(server->requestsTo("/ttp/posters/shared.png").size(), 1);
        QCOMPARE(server->requestsTo("/ttp/posters/a2.png").size(), 1);
        QVERIFY(run.printed.contains("\"shared.png\" cached successfully"));
        QVERIFY(run.printed.contains("\"a2.png\" cached successfully"));
        QVERIFY(!run.printed.join('\n').contains("p1.png")); // a 404 is neither stored nor reported
        // The poster answered 200 and is cached; the page's 404 picture is not.
        QVERIFY(ContentSession::shared().isCached(server->url("/ttp/posters/shared.png")));
        QVERIFY(!ContentSession::shared().isCached(server->url("/ttp/pages/p1.png")));

        server->clearRequests();
        // The second launch finds every picture already cached and sends no request for it.
        const auto again = launch(cache, bundlePath_);
        QVERIFY(again.printed.contains("\"shared.png\" is already cached, skipping download"));
        QCOMPARE(server->requestsTo("/ttp/posters/shared.png").size(), 0);

        // A cached picture loads without the network.
        server->route("GET", "/ttp/posters/*",
                      [](const TestServer::Request&) { return answer(500, {}, "text/plain"); });
        // Posters now answer 500, so a 200 with a decodable image can only have come from the
        // cache.
        const auto download = ContentSession::shared().get(server->url("/ttp/posters/a2.png"), true);
        const auto result = QCoro::waitFor(download);
        QCOMPARE(result.status, 200);
        QVERIFY(!QImage::fromData(result.body).isNull());
    }

    // The loading screen shows its pictures as a flow starts, while the manager is still
    // caching them: the screen waits for that download instead of making its own.
    void aPictureBeingCachedIsDownloadedOnce() {
        const QString cache = dir_.filePath("race");
        const QString path = QStringLiteral("/ttp/posters/a2.png");
        server->route("GET", "/ttp/support.json",
                      [](const TestServer::Request&) { return TestServer::Reply::json(Test::supportPackageBytes()); });
        // The manager's download is answered only once the screen has asked too.
        const auto asked = std::make_shared<TestServer::Hold>();
        // The held reply is sent only after asked->release(), keeping the manager's download open
        // while the screen asks.
        server->route("GET", path, [png = pngBytes(), asked](const TestServer::Request&) {
            TestServer::Reply reply = answer(200, png, "image/png");
            reply.hold = asked;
            return reply;
        });
        server->clearRequests();
        std::optional<ContentSession::Download> shown;
        const auto run = launch(cache, bundlePath_, std::chrono::seconds(30), [&] {
            // Waits until the manager's request has reached the server before the screen asks.
            const bool downloading =
                QTest::qWaitFor([&] { return !server->requestsTo(path).isEmpty(); }, Test::eventTimeoutMs);
            if (downloading) {
                // A lambda coroutine's captures end with the temporary lambda object, so the URL
                // and the output pointer are passed as parameters, which live in the coroutine
                // frame.
                [](QUrl url, std::optional<ContentSession::Download>* out) -> QCoro::Task<> {
                    auto loading = ContentSession::shared().get(url, true);
                    *out = co_await std::move(loading);
                }(server->url(path), &shown);
            }
            // Released whether or not the wait succeeded, so the held reply is never left waiting.
            asked->release();
            QVERIFY(downloading);
        });
        QTRY_VERIFY_WITH_TIMEOUT(shown.has_value(), Test::eventTimeoutMs);
        QCOMPARE(shown->status, 200);
        QVERIFY(run.printed.contains("\"a2.png\" cached successfully"));
        // One request in all: the screen's get joined the manager's download.
        QCOMPARE(server->requestsTo(path).size(), 1);
    }

    // A picture the manager cached loads from the memory tier: no request, no disk.
    void aCachedPictureLoadsFromMemory() {
        const QString cache = dir_.filePath("memory");
        server->route("GET", "/ttp/support.json",
                      [](const TestServer::Request&) { return TestServer::Reply::json(Test::supportPackageBytes()); });
        server->route("GET", "/ttp/posters/*",
                      [png = pngBytes()](const TestServer::Request&) { return answer(200, png, "image/png"); });
        launch(cache, bundlePath_);
        // With the disk tier removed and posters answering 500, a 200 with no request can only
        // come from memory.
        QVERIFY(QDir(cache + QStringLiteral("/co.quillmark.urlCache")).removeRecursively());
        server->route("GET", "/ttp/posters/*",
                      [](const TestServer::Request&) { return answer(500, {}, "text/plain"); });
        server->clearRequests();
        const auto result = QCoro::waitFor(ContentSession::shared().get(server->url("/ttp/posters/shared.png"), true));
        QCOMPARE(result.status, 200);
        QVERIFY(!QImage::fromData(result.body).isNull());
        QVERIFY(server->requests().isEmpty());
    }

    // Content is fetched through the kit's pipeline: a redirect is an answer, never followed
    // nor stored; a dropped connection fails (the GET, having no body, may go once more).
    void contentFollowsNoRedirect_data() {
        QTest::addColumn<bool>("picture");
        QTest::addColumn<int>("fault"); // 0: drop the connection; else a redirect status
        // Two kinds times five faults (a drop, then 301, 302, 307 and 308) give ten rows.
        for (const bool picture : {false, true}) {
            const char* kind = picture ? "picture" : "document";
            QTest::addRow("%s dropped", kind) << picture << 0;
            for (int status : {301, 302, 307, 308}) QTest::addRow("%s %d", kind, status) << picture << status;
        }
    }
    void contentFollowsNoRedirect() {
        QFETCH(bool, picture);
        QFETCH(int, fault);
        // A followed redirect would show up as a request on this second server.
        TestServer elsewhere;
        elsewhere.route("GET", "/*",
                        [png = pngBytes()](const TestServer::Request&) { return answer(200, png, "image/png"); });
        // Location names the same path on elsewhere; for a drop the status is 0 and the connection
        // is cut instead.
        server->route("GET", "/ttp/moved/*", [&](const TestServer::Request& request) {
            TestServer::Reply reply(fault, "");
            reply.drop = fault == 0;
            reply.headers = {{"Location", elsewhere.url(request.path).toString().toUtf8()}};
            return reply;
        });
        server->clearRequests();
        // Each row gets its own URL, such as /ttp/moved/302.png for a picture row with 302, so no
        // row sees another's cache entry.
        const QString path = QStringLiteral("/ttp/moved/") + QString::number(fault) + (picture ? ".png" : ".md");
        const auto result = QCoro::waitFor(ContentSession::shared().get(server->url(path), picture));
        QVERIFY(!result.isHTTPSuccess());
        QVERIFY(elsewhere.requests().isEmpty());
        // A redirect answer is not stored as a picture.
        if (picture) QVERIFY(!ContentSession::shared().isCached(server->url(path)));
        if (fault == 0) {
            QVERIFY(!result.succeeded());
            // A dropped GET may be sent a second time, so up to two requests reach the path.
            QVERIFY(server->requestsTo(path).size() <= 2);
        } else {
            // The redirect status itself is the answer, after exactly one request.
            QCOMPARE(result.status, fault);
            QCOMPARE(server->requestsTo(path).size(), 1);
        }
    }

    // Content comes from outside: an answer past the limit is an error with nothing kept.
    void oversizedContentIsRefused() {
        server->route("GET", "/ttp/articles/huge.md",
                      [](const TestServer::Request&) { return answer(200, QByteArray(8192, 'x'), "text/markdown"); });
        // The limit is lowered to 1024 bytes for an 8192-byte body and cleared right after the
        // fetch, so other tests keep the default.
        Setting::setOverride(QStringLiteral("support_max_response_bytes"), QStringLiteral("1024"));
        const auto result = QCoro::waitFor(ContentSession::shared().get(server->url("/ttp/articles/huge.md")));
        Setting::setOverride(QStringLiteral("support_max_response_bytes"), std::nullopt);
        QVERIFY(!result.succeeded());
        // The error names the limit that was passed, and no part of the body is kept.
        QVERIFY(result.error.contains("larger than 1024 bytes"));
        QVERIFY(result.body.isEmpty());
    }
};

// A custom main, so the application, the server and the setting overrides exist before qExec runs
// any slot.
int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    TestServer testServer;
    // Set before any test runs, since initTestCase already adds routes.
    server = &testServer;
    // Relative content URLs resolve against the local server.
    Test::detectPrereleaseBuild();
    // Points relative content addresses at /ttp/ on the local server.
    Setting::setOverride(QStringLiteral("SUPPORT_CONTENT_BASE_URL"),
                         testServer.url(QStringLiteral("/ttp/")).toString());
    PackageManagerTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "PackageManagerTest.moc"
