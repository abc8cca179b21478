/*
 * Checks that ContentSession refuses any non-https content address in release mode before it is
 * sent, and that prerelease modes fetch plain http from the local TestServer. Each data row sets
 * the host mode through RelativeURL::useHostMode, clears the server's request record and notes the
 * Log's length first, so requests and refusal lines are counted for that row alone. The second
 * test writes a package whose picture addresses point at the server into a bundle file. It then
 * runs a Package::Manager whose package URL nothing answers, so the manager reads that bundle, and
 * counts the picture requests and refusal lines its pre-load produces.
 */
#include <QFile>
#include <QJsonArray>
#include <QTemporaryDir>
#include <QtTest>

#include <Quillmark/Mode.h>

#include <qcoro/qcorotask.h>

#include "ContentFixture.h"
#include "Core/Log.h"
#include "Harness/TestServer.h"
#include "SupportContent/ContentSession.h"
#include "SupportContent/PackageManager.h"
#include "SupportContent/RelativeURL.h"

using namespace QM;
using namespace QM::SupportContent;
using QM::Test::TestServer;

namespace {

// Refusals are told apart from other log lines only by this prefix; refusals() keeps lines that
// start with it.
const QString kRefusedLine = QStringLiteral("*** Support content not fetched ");

// start is the entry count read before the action, so only lines logged after it are returned, in
// log order.
QStringList logLinesSince(qsizetype start) {
    QStringList lines;
    const auto entries = Log::shared().entries();
    for (qsizetype i = start; i < entries.size(); ++i) lines << entries[i].line;
    return lines;
}

QStringList refusals(const QStringList& lines) {
    QStringList out;
    for (const QString& line : lines)
        if (line.startsWith(kRefusedLine)) out << line;
    return out;
}

// The fixture's package with every picture address an absolute one under `base`.
QByteArray packageWithPicturesAt(const QUrl& base) {
    QJsonObject json = Test::supportPackageJson();
    // Takes the item by value and returns the changed copy; a key the item lacks is left out
    // rather than added, and a relative value is resolved against base.
    const auto absolute = [&base](QJsonObject item, const char* key) {
        if (item.contains(QLatin1String(key)))
            item[QLatin1String(key)] = base.resolved(QUrl(item[QLatin1String(key)].toString())).toString();
        return item;
    };
    for (const char* list : {"articles", "videos", "pages"}) {
        QJsonArray items = json[QLatin1String(list)].toArray();
        // Iterating a non-const QJsonArray yields QJsonValueRef, so assigning to item writes into
        // the array; the array itself is a copy from toArray and is stored back below.
        for (auto item : items) item = absolute(absolute(item.toObject(), "poster_url"), "image_url");
        json[QLatin1String(list)] = items;
    }
    return Test::supportPackageBytes(json);
}

} // namespace

// One server and one temporary folder serve every row; rows keep apart by clearing the request
// record and by naming files after the data tag.
class ContentSessionTest : public QObject {
    Q_OBJECT
    TestServer server_;
    QTemporaryDir dir_;

private slots:
    void initTestCase() {
        QVERIFY(dir_.isValid());
        // Every path under /ttp/ answers 200 with the body "content", so picture and document rows
        // get the same reply once they are sent.
        server_.route("GET", "/ttp/*", [](const TestServer::Request&) {
            TestServer::Reply reply(200, "content");
            reply.contentType = "image/png";
            return reply;
        });
    }

    // The support content is held to its base URL's rule: in release mode only an https address
    // is fetched. Any other is refused before it is sent, with one log line quoting it; a
    // prerelease build fetches it, as it takes an http base.
    void releaseFetchesContentOnlyOverHttps_data() {
        QTest::addColumn<Mode>("mode");
        QTest::addColumn<QUrl>("url");
        QTest::addColumn<bool>("picture");
        QTest::addColumn<bool>("refused");
        const Mode release = Mode::release();
        const Mode staging = Mode::prerelease(Mode::PrereleaseEnvironment::staging);
        const Mode development = Mode::prerelease(Mode::PrereleaseEnvironment::development);
        // Nothing listens on closedPort, so a sent https request fails at connection; an empty
        // refusal log is what shows it was sent rather than refused.
        const QUrl https(QStringLiteral("https://127.0.0.1:%1/ttp/posters/p.png").arg(TestServer::closedPort()));
        QTest::newRow("release, http picture") << release << server_.url("/ttp/posters/1.png") << true << true;
        QTest::newRow("release, http document") << release << server_.url("/ttp/articles/2.md") << false << true;
        QTest::newRow("release, http address that forges lines")
            << release << QUrl(server_.url("/ttp/posters/").toString() + "p%0D%0A%1B%5D0%3Bpwned%07.gif") << true
            << true;
        QTest::newRow("release, https picture") << release << https << true << false;
        QTest::newRow("release, https document") << release << https << false << false;
        QTest::newRow("staging, http picture") << staging << server_.url("/ttp/posters/3.png") << true << false;
        QTest::newRow("development, http document")
            << development << server_.url("/ttp/articles/4.md") << false << false;
    }
    void releaseFetchesContentOnlyOverHttps() {
        QFETCH(Mode, mode);
        QFETCH(QUrl, url);
        QFETCH(bool, picture);
        QFETCH(bool, refused);
        // The mode decides whether http passes, so it is set before the request in each row.
        RelativeURL::useHostMode(mode);
        server_.clearRequests();
        const auto start = Log::shared().entries().size();

        const ContentSession::Download download = QCoro::waitFor(ContentSession::shared().get(url, picture));

        const QStringList lines = refusals(logLinesSince(start));
        if (refused) {
            QVERIFY(!download.succeeded());
            // Status 0 means no HTTP answer came back, because the request was stopped before
            // sending.
            QCOMPARE(download.status, 0);
            QVERIFY(server_.requests().isEmpty());
            QCOMPARE(lines.size(), 1);
            // The refusal line quotes the address in the form Log::outside gives its fully encoded
            // text, not the raw URL.
            QVERIFY(lines[0].contains(Log::outside(url.toString(QUrl::FullyEncoded))));
            // Every character of the refusal line must be at or above 0x20, so no control
            // character in the address reaches the log.
            for (const QChar c : lines[0]) QVERIFY2(c.unicode() >= 0x20, qPrintable(lines[0]));
        } else if (url.scheme() == QLatin1String("https")) {
            // Sent: nothing listens there, so the connection is refused.
            QVERIFY(!download.succeeded());
            QVERIFY(lines.isEmpty());
        } else {
            QVERIFY(download.isHTTPSuccess());
            QCOMPARE(download.body, QByteArray("content"));
            // Exactly one request reached the path: the fetch was sent once and not repeated.
            QCOMPARE(server_.requestsTo(url.path()).size(), 1);
            QVERIFY(lines.isEmpty());
        }
    }

    // The package's own road to its pictures, the pre-load, keeps the rule: a release build sends
    // none of its http picture addresses.
    void thePackagesPicturesAreHeldToTheSameRule_data() {
        QTest::addColumn<Mode>("mode");
        QTest::addColumn<bool>("refused");
        QTest::newRow("release") << Mode::release() << true;
        QTest::newRow("staging") << Mode::prerelease(Mode::PrereleaseEnvironment::staging) << false;
    }
    void thePackagesPicturesAreHeldToTheSameRule() {
        QFETCH(Mode, mode);
        QFETCH(bool, refused);
        RelativeURL::useHostMode(mode);
        // A folder per data tag, so the release and staging runs never share a cache.
        const QString folder = dir_.filePath(QTest::currentDataTag());
        // Picture paths carry the tag too, so requests from one row cannot be counted in the
        // other.
        const QString pictures = QStringLiteral("/ttp/%1/").arg(QTest::currentDataTag());
        QFile bundle(folder + QStringLiteral("-support.json"));
        QVERIFY(bundle.open(QIODevice::WriteOnly));
        bundle.write(packageWithPicturesAt(server_.url(pictures)));
        bundle.close();
        server_.clearRequests();
        const auto start = Log::shared().entries().size();

        Package::Manager::Configuration c;
        // Nothing answers there: the manager reads the host app's copy.
        c.packageURL = QUrl(QStringLiteral("https://127.0.0.1:%1/ttp/support.json").arg(TestServer::closedPort()));
        c.cacheDirectory = folder;
        c.bundledPackagePath = bundle.fileName();
        c.urlCacheDirectory = folder + QStringLiteral("/urlCache");
        c.host = HostApp{QStringLiteral("co.example.pos"), QStringLiteral("2.1.0")};
        const auto manager = Package::Manager::make(c);
        // The manager runs asynchronously; this polls the event loop for up to 30 s until it
        // reports finished.
        QTRY_VERIFY_WITH_TIMEOUT(manager->isFinished(), 30'000);
        QVERIFY(manager->package().has_value());

        qsizetype sent = 0;
        // The bool adds 1 for each request under this row's picture prefix.
        for (const auto& request : server_.requests()) sent += request.path.startsWith(pictures);
        // Three pictures: a poster shared by an article and a video, another poster, a page's image.
        QCOMPARE(sent, refused ? 0 : 3);
        // Release logs one refusal per picture address, three in all, matching the three requests
        // staging sends.
        QCOMPARE(refusals(logLinesSince(start)).size(), refused ? 3 : 0);
    }
};

// Supplies a main that creates a QCoreApplication without a GUI and runs every slot.
QTEST_GUILESS_MAIN(ContentSessionTest)
#include "ContentSessionTest.moc"
