#include <functional>
#include <memory>

#include <QBuffer>
#include <QFile>
#include <QMediaPlayer>
#include <QPushButton>
#include <QScopeGuard>
#include <QtTest>

#include <Quillmark/Mode.h>

#include "Core/Log.h"
#include "Core/Setting.h"
#include "Harness/TestServer.h"
#include "SupportContent/RelativeURL.h"
#include "SupportScreens/Common/LoopingVideoPlayer.h"
#include "SupportScreens/Common/MediaPlayback.h"
#include "SupportScreens/PageSet/PageView.h"
#include "SupportScreens/Video/VideoCell.h"
#include "SupportScreens/Video/VideoPlayerScreen.h"
#include "UI/ViewController.h"

using namespace QM;
using namespace QM::SupportContent;
using namespace QM::SupportScreens;
using Test::TestServer;

namespace {

// A support video on screen by one of its roads: the video row's cell opened over a host, or a
// page whose picture is a video, looping. Filled in place: its functions hold on to it.
struct ShownVideo {
    std::unique_ptr<QWidget> root;
    std::function<QMediaPlayer*()> player;
    std::function<bool()> unavailable; // "Video unavailable" is what shows
    std::function<bool()> played;      // played through to its end at least once
    std::function<void()> leave;
};

void showCell(ShownVideo& shown, const QUrl& url, const QUrl& poster) {
    auto host = std::make_unique<UI::ViewController>();
    host->resize(390, 844);
    Video video;
    video.id = QStringLiteral("v1");
    video.categoryID = QStringLiteral("c1");
    video.url = RelativeURL{url};
    video.posterURL = RelativeURL{poster};
    auto* cell = new VideoCell(video, SystemClock::shared(), {}, host.get());
    host->show();
    cell->showVideo();
    UI::ViewController* controller = host.get();
    const auto screen = [controller] {
        return qobject_cast<VideoPlayerScreen*>(controller->presentedViewController());
    };
    shown.root = std::move(host);
    shown.player = [cell] { return cell->player(); };
    shown.unavailable = [screen] {
        return screen() && !screen()->isVideoAvailable() &&
               screen()->findChild<QWidget*>("videoUnavailable")->isVisible();
    };
    shown.played = [cell] { return cell->player() && cell->player()->mediaStatus() == QMediaPlayer::EndOfMedia; };
    shown.leave = [screen] { QTest::mouseClick(screen()->findChild<QPushButton*>("closeButton"), Qt::LeftButton); };
}

void showPage(ShownVideo& shown, const QUrl& url) {
    Page page;
    page.id = QStringLiteral("p1");
    page.title = QStringLiteral("Watch this");
    page.imageURL = RelativeURL{url};
    auto view = std::make_unique<PageView>(page, Page::Theme::plain);
    view->resize(390, 600);
    view->show();
    LoopingVideoPlayer* looping = view->loopingVideoPlayer();
    shown.player = [looping] { return looping->player(); };
    shown.unavailable = [looping] {
        return !looping->isAvailable() && looping->findChild<QWidget*>("videoUnavailable")->isVisible();
    };
    shown.played = [looping] { return looping->loopsCompleted() >= 1; };
    shown.leave = [&shown] { shown.root.reset(); };
    shown.root = std::move(view);
}

qsizetype logLinesNaming(const QUrl& url, qsizetype since) {
    const QString quoted = Log::outside(url.toString(QUrl::FullyEncoded));
    const auto entries = Log::shared().entries();
    qsizetype count = 0;
    for (qsizetype i = since; i < entries.size(); ++i) count += entries[i].line.contains(quoted);
    return count;
}

} // namespace

class VideoFetchTest : public QObject {
    Q_OBJECT
    QByteArray clip_; // a short Ogg Theora clip: the backend here plays no MP4
    TestServer posters_;

private slots:
    void initTestCase() {
        QFile file(QFINDTESTDATA("clip.ogv"));
        QVERIFY(file.open(QIODevice::ReadOnly));
        clip_ = file.readAll();
        posters_.route("GET", "/*", [](const TestServer::Request&) { return TestServer::Reply(404); });
    }

    void init() { RelativeURL::useHostMode(Mode::prerelease(Mode::PrereleaseEnvironment::staging)); }
    void cleanup() { RelativeURL::useHostMode(Mode::prerelease(Mode::PrereleaseEnvironment::staging)); }

    // A support video is fetched by the kit's request pipeline, never by the media backend: one
    // GET, its redirect not followed, its answer cut at the content's limit (closing the
    // connection), an http address refused in release mode, its load abandoned when the screen is
    // left; and the player plays the bytes fetched. A load that fails shows "Video unavailable"
    // and leaves one line naming the address.
    void videosComeThroughThePipeline_data() {
        QTest::addColumn<QString>("road");
        QTest::addColumn<QString>("answer");
        for (const char* road : {"cell", "page"}) {
            for (const char* answer : {"served", "redirect", "endless", "release http", "left while loading"})
                QTest::addRow("%s, %s", road, answer) << QString::fromLatin1(road) << QString::fromLatin1(answer);
        }
    }
    void videosComeThroughThePipeline() {
        QFETCH(QString, road);
        QFETCH(QString, answer);
        TestServer server;
        const QString path = QStringLiteral("/ttp/videos/clip.mp4");
        const QUrl url = server.url(path);
        const QUrl elsewhere = server.url(QStringLiteral("/ttp/videos/elsewhere.mp4"));
        server.route("GET", path, [&](const TestServer::Request&) {
            TestServer::Reply reply(200, clip_);
            reply.contentType = "video/mp4";
            if (answer == u"redirect") {
                reply = TestServer::Reply(302);
                reply.headers = {{"Location", elsewhere.toEncoded()}};
            } else if (answer == u"endless") {
                reply.endlessChunks = true;
            } else if (answer == u"left while loading") {
                reply.delayMs = 600'000; // never within the test
            }
            return reply;
        });
        server.route("GET", elsewhere.path(),
                     [&](const TestServer::Request&) { return TestServer::Reply(200, clip_); });
        if (answer == u"release http") RelativeURL::useHostMode(Mode::release());
        Setting::setOverride(QStringLiteral("support_max_response_bytes"), QStringLiteral("262144"));
        const auto restore =
            qScopeGuard([] { Setting::setOverride(QStringLiteral("support_max_response_bytes"), {}); });
        const qsizetype logStart = Log::shared().entries().size();

        ShownVideo shown;
        if (road == u"cell") showCell(shown, url, posters_.url("/p.png"));
        else showPage(shown, url);

        if (!MediaPlayback::isAvailable()) {
            // Nothing can play it, so nothing fetches it.
            QTRY_VERIFY_WITH_TIMEOUT(shown.unavailable(), 10'000);
            QVERIFY(server.requests().isEmpty());
            return;
        }
        if (answer == u"release http") {
            QTRY_VERIFY_WITH_TIMEOUT(shown.unavailable(), 10'000);
            QVERIFY(server.requests().isEmpty());
            QCOMPARE(logLinesNaming(url, logStart), 1);
            return;
        }
        QTRY_COMPARE_WITH_TIMEOUT(server.requestsTo(path).size(), 1, 30'000);
        if (answer == u"served") {
            QTRY_VERIFY_WITH_TIMEOUT(shown.played(), 30'000);
            QVERIFY(!shown.unavailable());
            const auto* bytes = qobject_cast<const QBuffer*>(shown.player()->sourceDevice());
            QVERIFY(bytes);
            QCOMPARE(bytes->data(), clip_);
            QCOMPARE(logLinesNaming(url, logStart), 0);
        } else if (answer == u"left while loading") {
            QVERIFY(!shown.unavailable());
            shown.leave();
            QTRY_COMPARE_WITH_TIMEOUT(server.openConnections(), 0, 30'000);
            QCOMPARE(logLinesNaming(url, logStart), 0);
        } else {
            QTRY_VERIFY_WITH_TIMEOUT(shown.unavailable(), 30'000);
            QCOMPARE(logLinesNaming(url, logStart), 1);
            QCOMPARE(shown.player()->sourceDevice(), nullptr);
            if (answer == u"endless") QTRY_COMPARE_WITH_TIMEOUT(server.openConnections(), 0, 30'000);
        }
        QCOMPARE(server.requests().size(), 1); // the redirect's target never asked
    }
};

QTEST_MAIN(VideoFetchTest)
#include "VideoFetchTest.moc"
