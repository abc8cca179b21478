/*
 * Checks that a support picture served by a local TestServer is shown on every widget that
 * displays one, and that nothing Qt prints while decoding it is reported as a fault. initTestCase
 * adds one route per entry of Test::hostilePictures(), serving that entry's bytes under a path
 * named after it. The data function pairs every road with every picture. Each row builds the
 * road's widget in a UI::ViewController, waits for its RemoteImageView to finish, and asserts that
 * the load succeeded while a Test::PrintedByQt records what Qt printed.
 */
#include <memory>

#include <QtTest>

#include <Quillmark/Mode.h>

#include "Harness/EventTimeout.h"
#include "Harness/HostilePictures.h"
#include "Harness/TestServer.h"
#include "SupportContent/RelativeURL.h"
#include "SupportScreens/Article/ArticleCell.h"
#include "SupportScreens/Article/ArticleScreen.h"
#include "SupportScreens/Common/RemoteImageView.h"
#include "SupportScreens/PageSet/PageView.h"
#include "SupportScreens/Video/VideoCell.h"
#include "UI/ViewController.h"

using namespace QM;
using namespace QM::SupportContent;
using namespace QM::SupportScreens;
using Test::TestServer;

namespace {

// The support screen that shows `url` by one road, in `host`.
void showPicture(const QString& road, const QUrl& url, QWidget* host) {
    Article article;
    article.id = QStringLiteral("a1");
    article.title = QStringLiteral("Taking a payment");
    article.categoryID = QStringLiteral("c1");
    article.url = RelativeURL{url.resolved(QUrl(QStringLiteral("/article.md")))};
    article.posterURL = RelativeURL{url};
    // Each road is matched on its own, so an unknown road builds nothing and the findChild in the
    // test then returns null. Every widget is parented to host, which owns it.
    if (road == u"article cell") new ArticleCell(Package{}, article, SystemClock::shared(), {}, host);
    if (road == u"article screen") new ArticleScreen(Package{}, article, SystemClock::shared(), {}, host);
    if (road == u"video cell") {
        Video video;
        video.id = QStringLiteral("v1");
        video.categoryID = QStringLiteral("c1");
        video.url = RelativeURL{url.resolved(QUrl(QStringLiteral("/video.mp4")))};
        video.posterURL = RelativeURL{url};
        new VideoCell(video, SystemClock::shared(), {}, host);
    }
    if (road == u"page picture") {
        Page page;
        page.id = QStringLiteral("p1");
        page.imageURL = RelativeURL{url};
        new PageView(page, Page::Theme::card, host);
    }
}

} // namespace

class RemotePictureTest : public QObject {
    Q_OBJECT
    TestServer server_;

private slots:
    void initTestCase() {
        // The host mode is set once for all rows, before any row resolves a RelativeURL.
        RelativeURL::useHostMode(Mode::prerelease(Mode::PrereleaseEnvironment::staging));
        for (const auto& picture : Test::hostilePictures()) {
            const QByteArray bytes = picture.bytes;
            // The trailing wildcard lets every row's own path under a picture's name get the same
            // bytes. For example, the "video cell" row for that picture asks for
            // /<name>/video-cell.
            server_.route("GET", QStringLiteral("/%1/*").arg(QString::fromLatin1(picture.name)),
                          [bytes](const TestServer::Request&) {
                              TestServer::Reply reply;
                              reply.body = bytes;
                              // The content type names no image format, so only the bytes can tell
                              // what the picture is.
                              reply.contentType = "application/octet-stream";
                              return reply;
                          });
        }
    }

    // Every road of a support picture shows a picture whose metadata would forge a line on the
    // host's output, and nothing Qt prints on the way holds it raw.
    void picturesShowWithoutTheirMetadata_data() {
        QTest::addColumn<QString>("road");
        QTest::addColumn<QString>("format");
        for (const char* road : {"article cell", "article screen", "video cell", "page picture"})
            for (const auto& picture : Test::hostilePictures())
                QTest::addRow("%s, %s", road, picture.name)
                    << QString::fromLatin1(road) << QString::fromLatin1(picture.name);
    }
    void picturesShowWithoutTheirMetadata() {
        QFETCH(QString, road);
        QFETCH(QString, format);
        // A picture of its own for each row: the content cache never answers for the decoder.
        const QUrl url =
            server_.url(QStringLiteral("/%1/%2").arg(format, road).replace(QLatin1Char(' '), QLatin1Char('-')));
        // Created before any widget exists, so it covers everything printed while the picture is
        // fetched and decoded.
        const Test::PrintedByQt printed;
        UI::ViewController host;
        host.resize(390, 844);
        showPicture(road, url, &host);
        host.show();
        // Only the first RemoteImageView under host is checked. Every road builds one picture
        // view, whose URL must be the one requested.
        auto* picture = host.findChild<RemoteImageView*>();
        QVERIFY(picture);
        QCOMPARE(picture->url(), url);
        // Waits for either outcome, so a failed load ends the wait early. The next check then
        // tells success from failure.
        QTRY_VERIFY_WITH_TIMEOUT(picture->isLoaded() || picture->hasFailed(), Test::eventTimeoutMs);
        QVERIFY(picture->isLoaded());
        // The fault text is passed as the failure message, so a failing row shows what was
        // printed.
        QVERIFY2(printed.fault().isEmpty(), qPrintable(printed.fault()));
    }
};

QTEST_MAIN(RemotePictureTest)
#include "RemotePictureTest.moc"
