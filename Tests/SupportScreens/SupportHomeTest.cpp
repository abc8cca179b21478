/*
 * Exercises the support home screen and the screens it opens: article, link article, video player,
 * diagnostics, log and share sheet. They run against a local TestServer that serves posters,
 * markdown articles, an HTML 404 page, a body that is not UTF-8 and a body that is not a video.
 * initTestCase points the content base URL and the diagnostics hosts at that server, then builds
 * package_ with one category, three articles and two videos; tests copy and alter it. Viewing time
 * comes from the shared TestClock clock_, and ViewedScreens collects the viewedScreen
 * notifications posted when a screen is tracked. Opened URLs are caught by replacing
 * UI::URLOpener's handler, and each test resets the handler to empty afterwards.
 */
#include <QLabel>
#include <QLineEdit>
#include <QMediaPlayer>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QtTest>

#include <Quillmark/Notifications.h>

#include "Core/NotificationCenter.h"
#include "ScreenTestSupport.h"
#include "Harness/EventTimeout.h"
#include "Harness/OutsideMarkup.h"
#include "Harness/PrereleaseBuild.h"
#include "Harness/ScreenWidth.h"
#include "SupportScreens/Article/ArticleCell.h"
#include "SupportScreens/Article/ArticleScreen.h"
#include "SupportScreens/Article/LinkArticleView.h"
#include "SupportScreens/Common/MediaPlayback.h"
#include "SupportScreens/Home/SupportHomeScreen.h"
#include "SupportScreens/Markdown/MarkdownView.h"
#include "SupportScreens/Video/VideoCell.h"
#include "SupportScreens/Video/VideoPlayerScreen.h"
#include "SupportScreens/Diagnostics/DiagnosticsScreen.h"
#include "SupportScreens/Diagnostics/LogScreen.h"
#include "SupportScreens/Diagnostics/ShareSheet.h"
#include "SupportScreens/PageSet/PageView.h"
#include "Harness/TestServer.h"
#include "UI/ButtonStyle.h"
#include "UI/NavigationController.h"
#include "UI/URLOpener.h"

using namespace QM;
using namespace QM::SupportContent;
using namespace QM::SupportScreens;
using namespace std::chrono_literals;
using Test::TestServer;

namespace {
// Fills a reply from a status, body and content type. Every other field keeps TestServer::Reply's
// default.
TestServer::Reply answer(int status, const QByteArray& body, const QByteArray& type) {
    TestServer::Reply r;
    r.status = status;
    r.body = body;
    r.contentType = type;
    return r;
}

// Encodes a 64×36 image of one colour as PNG bytes in memory. Every poster request is answered
// with this.
QByteArray png(QColor color) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImage image(64, 36, QImage::Format_RGB32);
    image.fill(color);
    image.save(&buffer, "PNG");
    return bytes;
}

// Markdown and poster paths come from the id, resolved against base. With base /ttp/, id a1 gives
// /ttp/articles/a1.md and /ttp/posters/a1.png. Markdown routes exist only for a1, broken and
// latin1.
Article article(const QString& id, const QString& title, std::optional<QString> context, const QUrl& base) {
    Article a;
    a.id = id;
    a.title = title;
    a.subtitle = QStringLiteral("Subtitle of ") + id;
    a.categoryID = QStringLiteral("c1");
    a.url = RelativeURL{base.resolved(QUrl(QStringLiteral("articles/%1.md").arg(id)))};
    a.kind = Article::Kind::markdown;
    a.posterURL = RelativeURL{base.resolved(QUrl(QStringLiteral("posters/%1.png").arg(id)))};
    a.theme = Article::Theme::dark;
    a.context = std::move(context);
    return a;
}

// Resolves to videos/<id>.mp4, which the server answers with plain text typed as video/mp4.
Video video(const QString& id, std::optional<QString> context, const QUrl& base) {
    Video v;
    v.id = id;
    v.categoryID = QStringLiteral("c1");
    v.url = RelativeURL{base.resolved(QUrl(QStringLiteral("videos/%1.mp4").arg(id)))};
    v.posterURL = RelativeURL{base.resolved(QUrl(QStringLiteral("posters/%1.png").arg(id)))};
    v.context = std::move(context);
    return v;
}

// Lists article ids first, then video ids, each in package order. searchFilters writes its
// expected lists in that same order.
QStringList ids(const Package& p) {
    QStringList out;
    for (const auto& a : p.articles) out << a.id;
    for (const auto& v : p.videos) out << v.id;
    return out;
}

// The screens viewed, as the tracker the screens were given tracks them.
struct ViewedScreens {
    Test::TestTracker tracked;
    QList<QVariantMap> events;
    // Appends each viewedScreen notification's userInfo. The subscription lives as long as the
    // struct, so a test sees only views posted while its ViewedScreens exists.
    Subscription subscription = NotificationCenter::defaultCenter().addObserver(
        Notifications::viewedScreen(), [this](const Notification& n) { events << n.userInfo; });
};
} // namespace

class SupportHomeTest : public QObject {
    Q_OBJECT
private:
    TestServer server_;
    QUrl base_;
    Package package_;
    // Shared by every test and never reset, so tests advance it by a set amount just before a
    // close and compare durations, not absolute times.
    std::shared_ptr<TestClock> clock_ = std::make_shared<TestClock>();

    // The cell of a link article to `url`, shown in `host`.
    template <class Tracker>
    ArticleCell* linkArticleCell(const QUrl& url, const Tracker& tracker, UI::ViewController& host) {
        // Copies the second article, a2, and turns it into a link article to `url`. The cell is
        // parented to host, which owns it.
        Article a = package_.articles[1];
        a.kind = Article::Kind::link;
        a.url = RelativeURL{url};
        auto* cell = new ArticleCell(package_, a, clock_, tracker, &host);
        host.show();
        return cell;
    }

    // Opens the cell's article and presses its browser button: what the system was asked to open.
    static QList<QUrl> pressBrowserButton(ArticleCell* cell, UI::ViewController& host) {
        QList<QUrl> opened;
        // Records each URL instead of opening it. Returning true reports the URL as handled.
        UI::URLOpener::setHandler([&](const QUrl& url) {
            opened << url;
            return true;
        });
        QTest::mouseClick(cell->findChild<QWidget*>("articleCellText"), Qt::LeftButton);
        // The browser button is pressed only when a LinkArticleView was presented. Otherwise the
        // returned list stays empty.
        if (auto* view = qobject_cast<LinkArticleView*>(host.presentedViewController()))
            QTest::mouseClick(view->findChild<QPushButton*>("messagePrimaryAction"), Qt::LeftButton);
        // The handler captured `opened`, a local of this function, so it is cleared before that
        // list goes out of scope.
        UI::URLOpener::setHandler({});
        return opened;
    }

private slots:
    void initTestCase() {
        Test::useLocalDiagnosticsHosts(server_.port(), 9); // never the real hosts
        base_ = server_.url(QStringLiteral("/ttp/"));
        // The shared manager (made by the modal home) downloads from here, into test caches.
        QStandardPaths::setTestModeEnabled(true);
        Test::detectPrereleaseBuild();
        // The content base URL setting is overridden so the shared manager fetches from the test
        // server.
        Setting::setOverride(QStringLiteral("SUPPORT_CONTENT_BASE_URL"), base_.toString());
        server_.route("GET", "/ttp/posters/*",
                      [](const TestServer::Request&) { return answer(200, png(QColor("#3a6ea5")), "image/png"); });
        server_.route("GET", "/ttp/articles/a1.md", [](const TestServer::Request&) {
            return answer(200,
                          "# Getting paid\n\nHold the card ~~away~~ **near** the phone.\n\n"
                          "| Step | What |\n|---|---|\n| 1 | Tap |\n\n- [x] Charged\n- [ ] Receipt\n\n"
                          "<script>alert(1)</script>\n\nSee https://example.com",
                          "text/markdown");
        });
        // A 404 whose body is HTML. It must be reported as unavailable, not shown as the article.
        server_.route("GET", "/ttp/articles/broken.md",
                      [](const TestServer::Request&) { return answer(404, "<html>Not Found</html>", "text/html"); });
        server_.route("GET", "/ttp/articles/latin1.md", [](const TestServer::Request&) {
            // \xe9 followed by a space, and \xff, are not valid UTF-8, so this body cannot be
            // decoded as UTF-8.
            return answer(200, QByteArray("caf\xe9 \xff"), "text/markdown");
        });
        server_.route("GET", "/ttp/videos/*",
                      [](const TestServer::Request&) { return answer(200, "not a video", "video/mp4"); });
        Category category{QStringLiteral("c1"), QStringLiteral("Getting started"), QStringLiteral("star"),
                          std::nullopt};
        package_.categories = {category};
        // a2's context "money back" and v1's context "tap a card" are what the search rows match.
        // a3's accented title is what the "accents count" row fails to match with "Cafe".
        package_.articles = {article("a1", "Taking a payment", std::nullopt, base_),
                             article("a2", "Refunds", QStringLiteral("money back"), base_),
                             article("a3", "Café hours", std::nullopt, base_)};
        package_.videos = {video("v1", QStringLiteral("tap a card"), base_), video("v2", std::nullopt, base_)};
        // A value is set here so searchFilters can check that it is dropped whenever a filter is
        // active.
        package_.settings = Settings{};
    }

    void searchFilters_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("context");
        QTest::addColumn<QStringList>("shown");
        QTest::newRow("nothing typed") << ""
                                       << "" << QStringList{"a1", "a2", "a3", "v1", "v2"};
        QTest::newRow("capitals find lower case") << "PAYMENT"
                                                  << "" << QStringList{"a1"};
        QTest::newRow("context of an article") << "money"
                                               << "" << QStringList{"a2"};
        QTest::newRow("subtitle is not searched") << "Subtitle"
                                                  << "" << QStringList{};
        QTest::newRow("accents count") << "Cafe"
                                       << "" << QStringList{};
        QTest::newRow("videos need a context") << "card"
                                               << "" << QStringList{"v1"};
        QTest::newRow("spaces are searched as typed") << "  "
                                                      << "" << QStringList{};
        QTest::newRow("search context alone") << ""
                                              << "refund" << QStringList{"a2"};
    }
    void searchFilters() {
        QFETCH(QString, text);
        QFETCH(QString, context);
        QFETCH(QStringList, shown);
        // Per the rows, title and context are searched without regard to case but with regard to
        // accents, subtitles are not searched, and videos match only through their context.
        const Package displayed = SupportHomeScreen::displayed(package_, text, context);
        QCOMPARE(ids(displayed), shown);
        // Settings survive only when both the typed text and the context are empty.
        if (!text.isEmpty() || !context.isEmpty()) QVERIFY(!displayed.settings.has_value());
    }

    void homeListsVideosArticlesAndTiles() {
        Test::useSupportedSystem();
        ViewedScreens viewed;
        std::optional<Package> current;
        auto* home = new SupportHomeScreen(
            {{}, {}, viewed.tracked.tracker}, false, {}, [&] { return current; }, clock_);
        UI::NavigationController nav(home);
        nav.resize(390, 844);
        nav.show();
        // No package yet: only the tiles.
        QCOMPARE(home->findChildren<ArticleCell*>().size(), 0);
        QVERIFY(home->findChild<QWidget*>("callUsTile"));
        // The first appearance tracks exactly one view, named Support.
        QCOMPARE(viewed.events.size(), 1);
        QCOMPARE(viewed.events[0].value("screen").toString(), QStringLiteral("Support"));

        // A package published later shows at the next appearance.
        current = package_;
        // Assigning the package alone changes nothing until the next appearance.
        QCOMPARE(home->findChildren<ArticleCell*>().size(), 0);
        // Hiding and showing again causes a new appearance. That appearance reads the package and
        // tracks a second view.
        nav.hide();
        nav.show();
        QTRY_COMPARE_WITH_TIMEOUT(home->findChildren<ArticleCell*>().size(), 3, Test::eventTimeoutMs);
        QCOMPARE(home->findChildren<VideoCell*>().size(), 2);
        QCOMPARE(viewed.events.size(), 2);
        QVERIFY(home->rightBarItems().isEmpty()); // pushed: no close button, no title of its own
        QVERIFY(home->title().isEmpty());
        QTest::qWait(300); // let the posters arrive
        Test::saveScreenshot(&nav, "support-home");

        // "refund" matches a2's title "Refunds" without regard to case and matches no video
        // context, so one article and no video cells remain.
        home->setSearchText(QStringLiteral("refund"));
        QTRY_COMPARE_WITH_TIMEOUT(home->findChildren<ArticleCell*>().size(), 1, Test::eventTimeoutMs);
        QTRY_COMPARE_WITH_TIMEOUT(home->findChildren<VideoCell*>().size(), 0, Test::eventTimeoutMs);
        Test::saveScreenshot(&nav, "support-home-search");

        QList<QUrl> opened;
        UI::URLOpener::setHandler([&](const QUrl& url) {
            opened << url;
            return true;
        });
        QTest::mouseClick(home->findChild<QWidget*>("callUsTile"), Qt::LeftButton);
        // The call-us tile asks to open this telprompt URL, and the handler records it instead.
        QCOMPARE(opened, QList<QUrl>{QUrl("telprompt://8005550199")});
        UI::URLOpener::setHandler({});

        QTest::mouseClick(home->findChild<QWidget*>("myDeviceTile"), Qt::LeftButton);
        // My device pushes the diagnostics screen onto the navigation stack, so it becomes the top
        // view controller.
        QVERIFY(qobject_cast<DiagnosticsAndLogs::DiagnosticsScreen*>(nav.topViewController()));
    }

    // Every item of the home that a tap opens is a stop of the Tab chain after the search field, in
    // the order shown; it shows the kit's ring while it has the keys, and Return or Space presses it.
    void homeIsUsedByKeys_data() {
        QTest::addColumn<QString>("stop");
        QTest::addColumn<int>("key");
        QTest::addColumn<QString>("opened");
        QTest::newRow("a video by Return") << "videoCell" << int(Qt::Key_Return) << "videoPlayerScreen";
        QTest::newRow("an article by Return") << "articleCell" << int(Qt::Key_Return) << "articleScreen";
        QTest::newRow("an article by Space") << "articleCell" << int(Qt::Key_Space) << "articleScreen";
        QTest::newRow("Call us by Return") << "callUsTile" << int(Qt::Key_Return) << "telprompt://8005550199";
        QTest::newRow("My device by Space") << "myDeviceTile" << int(Qt::Key_Space) << "diagnosticsScreen";
    }
    void homeIsUsedByKeys() {
        QFETCH(QString, stop);
        QFETCH(int, key);
        QFETCH(QString, opened);
        Test::useSupportedSystem();
        auto* home = new SupportHomeScreen(
            {}, false, {}, [this] { return std::optional(package_); }, clock_);
        UI::NavigationController nav(home);
        Test::showAsPhone(&nav);
        // Deferred deletions are carried out now, so widgets waiting to be deleted are gone before
        // the Tab chain is walked.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); // the list before the package
        home->findChild<QLineEdit*>("searchField")->setFocus();
        QStringList chain;
        // Eight Tabs cover two videos, three articles and two tiles, then wrap back to the search
        // field.
        for (int i = 0; i < 8; ++i) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            chain << QApplication::focusWidget()->objectName();
        }
        QCOMPARE(chain, (QStringList{"videoCell", "videoCell", "articleCell", "articleCell", "articleCell",
                                     "callUsTile", "myDeviceTile", "searchField"}));

        home->findChild<QLineEdit*>("searchField")->setFocus();
        // Starts again from the search field and presses Tab until the row's stop has the focus.
        while (QApplication::focusWidget()->objectName() != stop)
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QWidget* focused = QApplication::focusWidget();
        const QColor ring = UI::StyleSheet::ringColor(UI::ButtonStyle::primary(Style::defaultStyle()));
        const QImage shot = Test::saveShot(&nav, "support-home-keys-" + stop);
        // More than 200 ring-coloured pixels inside the focused widget's area show that the ring
        // is drawn.
        QVERIFY2(Test::pixelsOf(shot, &nav, focused, ring) > 200, "no ring round the stop with the keys");
        QCOMPARE(focused->visibleRegion().boundingRect(), focused->rect()); // scrolled into sight
        // The other tile must have no ring pixels, so only the stop with the focus is ringed. When
        // the stop is callUsTile, myDeviceTile is checked instead.
        QCOMPARE(Test::pixelsOf(shot, &nav,
                                home->findChild<QWidget*>(stop == "callUsTile" ? "myDeviceTile" : "callUsTile"), ring),
                 0);

        QString seen;
        UI::URLOpener::setHandler([&](const QUrl& url) {
            seen = url.toString();
            return true;
        });
        // The row's key is sent to the focused stop while the handler records any URL.
        QTest::keyClick(focused, Qt::Key(key));
        UI::URLOpener::setHandler({});
        // A key may open a URL, present a screen or push one. The first of these, in that order,
        // names the result compared with `opened`.
        if (seen.isEmpty() && home->presentedViewController()) seen = home->presentedViewController()->objectName();
        if (seen.isEmpty() && nav.topViewController() != home) seen = nav.topViewController()->objectName();
        QCOMPARE(seen, opened);
    }

    // A wide window centres the article and Diagnostics in the readable column that the flow's
    // screens keep, the article's close button over the column's corner; a narrow window gives
    // them its whole width.
    void supportScreensKeepTheReadableColumn_data() {
        QTest::addColumn<bool>("article");
        QTest::addColumn<int>("window");
        QTest::addColumn<int>("column");
        QTest::newRow("article at 1280") << true << 1280 << 600;
        QTest::newRow("article at 420") << true << 420 << 420;
        QTest::newRow("Diagnostics at 1800") << false << 1800 << 600;
        QTest::newRow("Diagnostics at 420") << false << 420 << 420;
    }
    void supportScreensKeepTheReadableColumn() {
        QFETCH(bool, article);
        QFETCH(int, window);
        QFETCH(int, column);
        Test::TestTracker tracked;
        UI::ViewController host;
        UI::StyleSheet::apply(&host);
        host.resize(window, 844);
        host.show();
        UI::ViewController* screen = article ? static_cast<UI::ViewController*>(new ArticleScreen(
                                                   package_, package_.articles[0], clock_, tracked.tracker))
                                             : new DiagnosticsAndLogs::DiagnosticsScreen();
        host.present(screen);
        QApplication::processEvents();
        // Only a scroll area that is a direct child counts, so scroll areas nested in the content
        // are not picked up.
        auto* scroll = screen->findChild<QScrollArea*>(QString(), Qt::FindDirectChildrenOnly);
        QVERIFY(scroll);
        QCOMPARE(scroll->width(), column);
        // The column is centred. A 1280 window with a 600 column puts it at x 340, and at 420 the
        // column fills the window from x 0.
        QCOMPARE(scroll->x(), (window - column) / 2);
        if (article) {
            auto* close = screen->findChild<QPushButton*>("closeButton");
            // The close button's rectangle must lie inside the scroll area's, so on a wide window
            // it sits over the column.
            QVERIFY(scroll->geometry().contains(close->geometry()));
        }
        Test::saveScreenshot(&host,
                             QStringLiteral("support-%1-at-%2").arg(article ? "article" : "diagnostics").arg(window));
    }

    // The video player's play/pause button and the log's share item wear the kit's looks, with
    // its ring, as the other buttons do.
    void supportButtonsWearTheKitsLooks_data() {
        QTest::addColumn<bool>("player");
        QTest::addColumn<QString>("button");
        QTest::newRow("play/pause") << true << "playPauseButton";
        QTest::newRow("share") << false << "shareButton";
    }
    void supportButtonsWearTheKitsLooks() {
        QFETCH(bool, player);
        QFETCH(QString, button);
        std::unique_ptr<UI::ViewController> screen;
        // Neither screen is shown; only the style property set when the button was built is read.
        if (player) screen = std::make_unique<VideoPlayerScreen>(QStringLiteral("v1"), nullptr, clock_, Tracker{});
        else screen = std::make_unique<DiagnosticsAndLogs::LogScreen>(DiagnosticsAndLogs::LogInput::string("a line"));
        auto* pushButton = screen->findChild<QPushButton*>(button);
        QVERIFY(pushButton);
        // The button's qmStyle must be one of the looks named by UI::StyleSheet::buttonLooks().
        // The value is printed when it is not.
        QVERIFY2(UI::StyleSheet::buttonLooks().contains(pushButton->property("qmStyle").toString()),
                 qPrintable(pushButton->property("qmStyle").toString()));
    }

    void modalHomeClosesItself() {
        UI::ViewController host;
        host.resize(390, 844);
        host.show();
        // The modal's top view controller is the home, which has a title and close button of its
        // own when modal.
        auto* modal = SupportHomeScreen::makeModal({});
        host.present(modal);
        auto* home = qobject_cast<SupportHomeScreen*>(modal->topViewController());
        QCOMPARE(home->title(), QStringLiteral("Support"));
        QCOMPARE(host.presentedViewController(), modal);
        // The first right bar item closes the home, and that dismisses the whole modal from host.
        QTest::mouseClick(home->rightBarItems().value(0), Qt::LeftButton);
        QCOMPARE(host.presentedViewController(), nullptr);
    }

    void articleRendersMarkdownAndReportsTime() {
        ViewedScreens viewed;
        UI::ViewController host;
        host.resize(390, 844);
        host.show();
        auto* screen = new ArticleScreen(package_, package_.articles[0], clock_, viewed.tracked.tracker);
        // The spy is made before presenting, so the load signal cannot be missed.
        QSignalSpy loaded(screen, &ArticleScreen::markdownLoaded);
        host.present(screen);
        // Checked right after presenting, before the event loop has delivered the markdown.
        QVERIFY(screen->findChild<QProgressBar*>("articleLoading")->isVisible()); // the wait shows
        QVERIFY(loaded.wait(Test::eventTimeoutMs));
        QVERIFY(!screen->findChild<QProgressBar*>("articleLoading")->isVisible());
        QVERIFY(!screen->findChild<QLabel*>("articleUnavailable")->isVisible());
        const QString text = screen->findChild<MarkdownView*>()->toPlainText();
        QVERIFY(text.contains("Getting paid"));
        QVERIFY(text.contains("☑ Charged"));
        QVERIFY(text.contains("<script>")); // raw HTML stays text; it is never run or laid out
        // The category name "Getting started" is shown upper-cased here, while the cell below
        // shows it as written.
        QCOMPARE(screen->findChild<QLabel*>("articleCategory")->text(), QStringLiteral("GETTING STARTED"));
        QCOMPARE(screen->findChild<QLabel*>("articleSubtitle")->text(), QStringLiteral("Subtitle of a1"));
        QTest::qWait(200);
        Test::saveScreenshot(&host, "support-article");
        // Advancing 12.5 s just before closing makes the tracked duration exactly 12.5, counted in
        // seconds.
        clock_->advance(12500ms);
        QTest::mouseClick(screen->findChild<QPushButton*>("closeButton"), Qt::LeftButton);
        // The view is tracked only when the screen closes, with the time it was open.
        QCOMPARE(viewed.events.size(), 1);
        QCOMPARE(viewed.events[0].value("screen").toString(), QStringLiteral("Support Article (a1)"));
        QCOMPARE(viewed.events[0].value("duration").toDouble(), 12.5);
    }

    void anErrorPageIsNotShownAsTheArticle_data() {
        QTest::addColumn<QString>("id");
        QTest::newRow("404 page") << "broken";
        QTest::newRow("not UTF-8") << "latin1";
    }
    void anErrorPageIsNotShownAsTheArticle() {
        QFETCH(QString, id);
        UI::ViewController host;
        host.show();
        Article a = article(id, "Broken", std::nullopt, base_);
        // This category id is not in package_, so the screen has no category to show.
        a.categoryID = QStringLiteral("dropped-by-targeting");
        auto* screen = new ArticleScreen(package_, a, clock_);
        host.present(screen);
        QTRY_VERIFY_WITH_TIMEOUT(screen->findChild<QLabel*>("articleUnavailable")->isVisible(),
                                 Test::eventTimeoutMs); // said, not left waiting
        QVERIFY(!screen->findChild<QProgressBar*>("articleLoading")->isVisible());
        // Neither the 404 body nor the undecodable text reaches the markdown view.
        QVERIFY(screen->findChild<MarkdownView*>()->toPlainText().isEmpty());
        QVERIFY(!screen->findChild<QLabel*>("articleCategory")); // no category: the line is left out
        QVERIFY(screen->findChild<QPushButton*>("closeButton")->isVisible());
    }

    void aCellOpensItsArticle() {
        UI::ViewController host;
        host.resize(390, 300);
        auto* cell = new ArticleCell(package_, package_.articles[1], clock_, {}, &host);
        cell->resize(390, 80);
        host.show();
        QTest::mouseClick(cell->findChild<QWidget*>("articleCellText"), Qt::LeftButton);
        QVERIFY(qobject_cast<ArticleScreen*>(host.presentedViewController()));
        QCOMPARE(cell->findChild<QLabel*>("articleCellCategory")->text(), QStringLiteral("Getting started"));
    }

    void aLinkArticleShowsItsPageAndReportsTime() {
        ViewedScreens viewed;
        UI::ViewController host;
        host.resize(390, 844);
        const QUrl page(QStringLiteral("https://help.example/refunds"));
        // Builds a link cell for a2 pointing at `page`, tracked through viewed.
        auto* cell = linkArticleCell(page, viewed.tracked.tracker, host);

        // Without a web view registered, the page is offered to the browser.
        QCOMPARE(pressBrowserButton(cell, host), QList<QUrl>{page});
        auto* view = qobject_cast<LinkArticleView*>(host.presentedViewController());
        QVERIFY(view);
        // Two seconds before closing gives the tracked duration of 2.0.
        clock_->advance(2s);
        QTest::mouseClick(view->findChild<QPushButton*>("closeButton"), Qt::LeftButton);
        QCOMPARE(viewed.events.size(), 1);
        QCOMPARE(viewed.events[0].value("screen").toString(), QStringLiteral("Support Article (a2)"));
        QCOMPARE(viewed.events[0].value("duration").toDouble(), 2.0);

        // With one, the page is shown in it.
        QUrl shown;
        // The factory returns a plain label named webPage and records the URL it was asked to
        // show.
        LinkArticleView::setWebViewFactory([&](const QUrl& url, QWidget* parent) {
            shown = url;
            auto* page = new QLabel(QStringLiteral("web page"), parent);
            page->setObjectName(QStringLiteral("webPage"));
            return page;
        });
        // Opens the article again without a click, now with the factory in place.
        cell->showArticle();
        QVERIFY(host.presentedViewController()->findChild<QLabel*>("webPage"));
        QCOMPARE(shown, page);
        // The factory is reset, so later tests take the browser path again.
        LinkArticleView::setWebViewFactory({});
    }

    // An article's link goes to the system only for a scheme a desktop may hand on: the
    // browser's button of an article linked to a share does nothing.
    void aLinkArticleOpensOnlySafeSchemes_data() {
        QTest::addColumn<QString>("link");
        QTest::addColumn<bool>("opens");
        QTest::newRow("https") << "https://help.example/refunds" << true;
        QTest::newRow("mail") << "mailto:help@example.com" << true;
        QTest::newRow("text message") << "sms:+12025550142" << true;
        QTest::newRow("share") << "smb://host/share" << false;
        QTest::newRow("file") << "file:///etc/passwd" << false;
        QTest::newRow("script") << "javascript:alert(1)" << false;
    }
    void aLinkArticleOpensOnlySafeSchemes() {
        QFETCH(QString, link);
        QFETCH(bool, opens);
        ViewedScreens viewed;
        UI::ViewController host;
        auto* cell = linkArticleCell(QUrl(link), viewed.tracked.tracker, host);
        // https, mailto and sms links are expected to reach the handler, and smb, file and
        // javascript links are not. In every row the link view is still presented.
        QCOMPARE(pressBrowserButton(cell, host), opens ? QList<QUrl>{QUrl(link)} : QList<QUrl>{});
        QVERIFY(qobject_cast<LinkArticleView*>(host.presentedViewController()));
    }

    // Outside text that is markup shows as written wherever the support centre shows it: the
    // article list, the article's head, a link article, a page of tips, a file a page shared,
    // diagnostics; however long it is, each keeps to the narrowest window and shows it whole.
    void outsideMarkupShowsAsWritten_data() {
        QTest::addColumn<QString>("screen");
        QTest::addColumn<QString>("markup");
        for (const char* screen :
             {"article list", "article", "link article", "tips page", "share sheet", "diagnostics"})
            for (const auto& markup : Test::outsideMarkups())
                QTest::newRow(qPrintable(QStringLiteral("%1, %2").arg(screen, markup.name)))
                    << QString::fromLatin1(screen) << markup.value;
    }
    void outsideMarkupShowsAsWritten() {
        QFETCH(QString, screen);
        QFETCH(QString, markup);
        // Each row alters its own copy, so package_ stays as initTestCase built it.
        Package package = package_;
        package.categories[0].name = markup;
        Article a = package.articles[0];
        a.title = markup;
        a.subtitle = markup;
        package.articles = {a};
        package.videos.clear();
        // Owns whichever screen the row builds; the map beside it pairs each label's object name
        // with the outside text that label must show.
        std::unique_ptr<QWidget> window;
        QMap<QString, QString> written; // label → the outside text it shows
        if (screen == "article list") {
            window = std::make_unique<UI::NavigationController>(new SupportHomeScreen(
                {}, false, {}, [package] { return std::optional(package); }, clock_));
            written = {{"articleCellCategory", markup}, {"articleCellTitle", markup}};
        } else if (screen == "article") {
            window = std::make_unique<ArticleScreen>(package, a, clock_);
            written = {{"articleCategory", markup}, {"articleTitle", markup}, {"articleSubtitle", markup}};
        } else if (screen == "link article") {
            a.kind = Article::Kind::link;
            window = std::make_unique<LinkArticleView>(a, clock_, Tracker{});
            written = {{"messageTitle", markup}};
        } else if (screen == "tips page") {
            window = std::make_unique<PageView>(Test::page("A", std::nullopt, markup), Page::Theme::card);
            written = {{"pageTitle", markup}};
        } else if (screen == "diagnostics") {
            // A host name and the merchant's id and e-mail from outside; port 0 is never watched,
            // so nothing is looked up.
            const QString host = markup + QStringLiteral(":0");
            // The host setting is overridden before the screen is built, so the screen reads the
            // markup host with port 0.
            Core::Setting::setOverride(QStringLiteral("DIAGNOSTICS_HOSTS_API"), host);
            Test::TestTracker merchant;
            merchant.tracker.analytics()->identify(markup, Mode::release(), markup);
            window = std::make_unique<DiagnosticsAndLogs::DiagnosticsScreen>(
                DiagnosticsAndLogs::DiagnosticsScreen::Source{{}, {}, merchant.tracker});
            // Points the diagnostics hosts back at the local server once the screen has been
            // built.
            Test::useLocalDiagnosticsHosts(server_.port(), 9);
            written = {{"domainName", host}};
        } else {
            // Slashes are removed so the markup becomes a single file name in the temp directory
            // rather than a path.
            const QString file = QDir::tempPath() + QStringLiteral("/") + QString(markup).remove(u'/');
            window = std::make_unique<DiagnosticsAndLogs::ShareSheet>(
                DiagnosticsAndLogs::LogInput::url(QUrl::fromLocalFile(file)));
            written = {{"shareItem", file}};
        }
        Test::showAtNarrowestWidth(window.get());
        // Waits on the first label name in key order. For the article list, that label appears
        // only once the package arrives.
        QTRY_VERIFY_WITH_TIMEOUT(window->findChild<QLabel*>(written.firstKey()),
                                 Test::eventTimeoutMs); // the list comes with the package
        // Faults are collected before the screenshot but asserted after it, so a failing row still
        // saves its picture.
        const QStringList faults = Test::settledWidthFaults(window.get());
        Test::saveShot(window.get(),
                       QStringLiteral("support-markup-") +
                           QString::fromLatin1(QTest::currentDataTag()).replace(", ", "-").replace(' ', '-'));
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join("; ")));
        // A window as tall as a small phone's shows every wrapped line whole, scrolling if it must.
        const QStringList cut = Test::settledCutLines(window.get());
        QVERIFY2(cut.isEmpty(), qPrintable(cut.join("; ")));
        for (auto it = written.constBegin(); it != written.constEnd(); ++it) {
            // Each label must show its outside text as written. markupFault returns a description
            // of any difference, or nothing.
            const QString fault = Test::markupFault(window->findChild<QLabel*>(it.key()), it.value());
            QVERIFY2(fault.isEmpty(), qPrintable(it.key() + QStringLiteral(": ") + fault));
        }
    }

    // A title longer than its row's two lines ends the second in an ellipsis, at the narrowest
    // window too, rather than being cut through at top and bottom; a shorter one shows whole.
    void aLongArticleTitleEndsInAnEllipsis_data() {
        QTest::addColumn<QString>("title");
        QTest::addColumn<bool>("cut");
        QTest::newRow("long") << "What to do when a refund to a card that has since been closed or replaced by "
                                 "the bank comes back to the account"
                              << true;
        // Ninety W's with no space cannot wrap at a word, so the title must still end in an
        // ellipsis.
        QTest::newRow("one long word") << QString(90, u'W') << true;
        // Its own line breaks are expected to show without an ellipsis.
        QTest::newRow("line breaks of its own") << "Refunds\nand\nreturns\nand\nexchanges" << false;
        QTest::newRow("two lines") << "Taking a payment with a card" << false;
    }
    void aLongArticleTitleEndsInAnEllipsis() {
        QFETCH(QString, title);
        QFETCH(bool, cut);
        Package package = package_;
        package.articles[0].title = title;
        package.articles = {package.articles[0]};
        package.videos.clear();
        UI::NavigationController nav(new SupportHomeScreen(
            {}, false, {}, [package] { return std::optional(package); }, clock_));
        Test::showAsPhone(&nav);
        // Resized to 320 wide after showAsPhone, the narrowest width this test covers.
        nav.resize(320, 600);
        QTRY_VERIFY_WITH_TIMEOUT(nav.findChild<QLabel*>("articleCellTitle"), Test::eventTimeoutMs);
        auto* label = nav.findChild<QLabel*>("articleCellTitle");
        // Waits until the label fills its parent's contents width, which means the layout has
        // settled at the new size.
        QTRY_COMPARE_WITH_TIMEOUT(label->width(), label->parentWidget()->contentsRect().width(), Test::eventTimeoutMs);
        QApplication::processEvents();
        Test::saveShot(&nav, QStringLiteral("support-article-title-") +
                                 QString::fromLatin1(QTest::currentDataTag()).replace(' ', '-'));
        // Nothing of what it shows lies outside it: not below its two lines, not past its edge.
        QVERIFY2(label->heightForWidth(label->width()) <= label->height(),
                 qPrintable(QStringLiteral("%1 of %2 pixels shown")
                                .arg(label->height())
                                .arg(label->heightForWidth(label->width()))));
        // room is the label's contents rectangle. Wrapped text must be no wider than it, so even
        // one long word cannot run past the edge.
        const QRect room = label->contentsRect();
        QVERIFY(label->fontMetrics().boundingRect(room, Qt::TextWordWrap, label->text()).width() <= room.width());
        // U+2026 is the horizontal ellipsis, and its presence must match the row's cut flag.
        QCOMPARE(label->text().endsWith(QChar(0x2026)), cut);
        QVERIFY(Test::markupFault(label, title).isEmpty());
        // Even when the shown text is cut, the accessible name keeps the full title.
        QCOMPARE(label->accessibleName(), title); // read out whole
    }

    // The article's stops of the Tab chain are its links, each ringed in turn, and its close
    // button: neither its scroll area nor the page around the links is a stop without a ring.
    // Return opens the link with the keys; a page without links is no stop at all.
    void articleStopsAreItsLinksAndClose_data() {
        QTest::addColumn<int>("article");
        QTest::addColumn<QStringList>("chain");
        QTest::newRow("with a link") << 0
                                     << QStringList{"markdownView https://example.com", "closeButton",
                                                    "markdownView https://example.com", "closeButton"};
        QTest::newRow("unavailable") << 2 << QStringList{"closeButton", "closeButton", "closeButton", "closeButton"};
    }
    void articleStopsAreItsLinksAndClose() {
        QFETCH(int, article);
        QFETCH(QStringList, chain);
        UI::ViewController host;
        Test::showAsPhone(&host);
        auto* screen = new ArticleScreen(package_, package_.articles[article], clock_);
        host.present(screen);
        auto* document = screen->findChild<MarkdownView*>();
        QTRY_VERIFY_WITH_TIMEOUT(!screen->findChild<QProgressBar*>("articleLoading")->isVisible(),
                                 Test::eventTimeoutMs);
        auto* close = screen->findChild<QPushButton*>("closeButton");
        // Focus starts on the close button, so the first Tab moves into the article.
        close->setFocus(Qt::OtherFocusReason);
        // Names the focused widget by its object name, or by its class name when that is empty.
        // For the markdown view it adds the selected text, which is the link that has the focus.
        auto stop = [document] {
            QWidget* focused = QApplication::focusWidget();
            QString name = focused ? focused->objectName() : QStringLiteral("nothing");
            if (focused && name.isEmpty()) name = QString::fromLatin1(focused->metaObject()->className());
            if (focused == document) name += u' ' + document->textCursor().selectedText();
            return name;
        };
        QStringList shown;
        for (int i = 0; i < chain.size(); ++i) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            shown << stop();
        }
        QCOMPARE(shown, chain);
        // Shift+Tab from the last stop goes back one, to the second-to-last entry of the chain.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab, Qt::ShiftModifier);
        QCOMPARE(stop(), chain.value(chain.size() - 2));
        // Only the row with a link goes on to check the ring and Return.
        if (!chain.first().startsWith("markdownView")) return;

        const QImage shot = Test::saveShot(&host, "support-article-link-keys");
        // The ring colour here comes from the view's highlight colour rather than from the kit's
        // button style.
        const QColor ring = UI::StyleSheet::ringColor(document->palette().color(QPalette::Highlight));
        QVERIFY2(Test::pixelsOf(shot, &host, document, ring) > 200, "no ring round the link with the keys");
        QList<QUrl> opened;
        UI::URLOpener::setHandler([&](const QUrl& url) {
            opened << url;
            return true;
        });
        // Return on the focused link must open exactly that link through URLOpener.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        UI::URLOpener::setHandler({});
        QCOMPARE(opened, QList<QUrl>{QUrl("https://example.com")});
    }

    // Over the flow the player keeps its black: "Video unavailable" and the close mark read white
    // on black.
    void unavailableVideoReadsOverTheFlow() {
        QWidget window;
        auto* flow = new UI::ViewController;
        // The flow is placed over a host's window, and the player is then presented over the flow.
        Test::presentOverAHost(&window, flow);
        auto* player = new VideoPlayerScreen(QStringLiteral("v1"), nullptr, clock_, Tracker{});
        flow->present(player);
        // Built with a null second argument, the player is expected to report no available video.
        QVERIFY(!player->isVideoAvailable());
        const QImage shot = Test::savePicture(&window, "support-video-unavailable");
        for (const char* name : {"videoUnavailable", "closeButton"}) {
            auto* text = player->findChild<QWidget*>(name);
            QVERIFY2(text && text->isVisible(), name);
            // Pixel (1,1) of each widget must be near black, with lightness under 40, and the
            // widget must hold more than 20 white pixels: white on black.
            QVERIFY2(Test::pixelAt(shot, &window, text, QPoint(1, 1)).lightness() < 40, name);
            QVERIFY2(Test::pixelsOf(shot, &window, text, Qt::white) > 20, name);
        }
    }

    void videoOpensClosesAndRewinds() {
        ViewedScreens viewed;
        QWidget window;
        auto* host = new UI::ViewController; // the flow, over a host's window: the player comes over it
        auto* cell = new VideoCell(package_.videos[0], clock_, viewed.tracked.tracker, host);
        Test::presentOverAHost(&window, host);
        QCOMPARE(cell->player(), nullptr); // made when the video is opened, not for every cell drawn
        // The run without GStreamer's plugins must be seen before any player is made.
        const bool noMedia = qEnvironmentVariableIsSet("QM_TEST_NO_MEDIA");
        if (noMedia) QVERIFY(!MediaPlayback::isAvailable());
        for (int round = 0; round < 2; ++round) {
            // The click at (290,160) inside the cell opens the video.
            QTest::mouseClick(cell, Qt::LeftButton, {}, QPoint(290, 160));
            auto* player = qobject_cast<VideoPlayerScreen*>(host->presentedViewController());
            QVERIFY(player);
            if (noMedia) {
                QCOMPARE(cell->player(), nullptr);
                QVERIFY(!player->isVideoAvailable()); // "cannot play", and the screen still closes
            }
            // The buffering checks run only in the first round and only when a media player
            // exists.
            if (round == 0 && cell->player()) {
                // A video that waits for the network says so; a playing one shows no bar.
                auto* buffering = player->findChild<QProgressBar*>("videoBuffering");
                // The status signals are emitted directly on the player, so the bar is checked
                // without real network media.
                emit cell->player()->mediaStatusChanged(QMediaPlayer::BufferingMedia);
                QVERIFY(buffering->isVisible());
                emit cell->player()->mediaStatusChanged(QMediaPlayer::BufferedMedia);
                QVERIFY(!buffering->isVisible());
            }
            if (round == 0) Test::savePicture(&window, "support-video");
            // Each round adds three seconds before closing. The first tracked view is posted when
            // the home is first shown... each close tracks one view, so two rounds give two
            // events, the second lasting 3.0.
            clock_->advance(3s);
            QTest::mouseClick(player->findChild<QPushButton*>("closeButton"), Qt::LeftButton);
            QCOMPARE(host->presentedViewController(), nullptr);
            // The next opening starts at the beginning.
            if (cell->player()) QCOMPARE(cell->player()->position(), 0);
        }
        QCOMPARE(viewed.events.size(), 2);
        QCOMPARE(viewed.events[1].value("screen").toString(), QStringLiteral("Support Video (v1)"));
        QCOMPARE(viewed.events[1].value("duration").toDouble(), 3.0);
    }
};

QTEST_MAIN(SupportHomeTest)
#include "SupportHomeTest.moc"
