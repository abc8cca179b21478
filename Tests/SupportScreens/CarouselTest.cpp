/*
 * Drives PageSetView, the carousel that takes a snapshot of a package's page set each time it
 * appears and turns pages on a test clock, and PageView, which renders one page in the card or
 * plain theme. Views read package_ through a provider lambda, so tests set or change it before a
 * show, and a hide followed by a show takes a fresh snapshot. Time moves only through
 * clock_->advance, which makes every turn exact to the millisecond. init runs before each test and
 * resets the clock and package, so no test sees another's state.
 */
#include <QLabel>
#include <QtTest>

#include "ScreenTestSupport.h"
#include "SupportScreens/PageSet/PageSetView.h"
#include "SupportScreens/Common/FadeIn.h"
#include "SupportScreens/Markdown/MarkdownView.h"
#include "SupportScreens/PageSet/PageView.h"
#include "Harness/EventTimeout.h"

using namespace QM;
using namespace QM::SupportContent;
using namespace QM::SupportScreens;
using namespace std::chrono_literals;

class CarouselTest : public QObject {
    Q_OBJECT
private:
    // Shared with every view built by makeView; advancing it is what fires page turns.
    std::shared_ptr<TestClock> clock_;
    // Read lazily by each view's provider; an empty value stands for a package that has not
    // arrived.
    std::optional<Package> package_;

    std::unique_ptr<PageSetView> makeView(const QString& key = QStringLiteral("loading-ttp"),
                                          Page::Theme theme = Page::Theme::card) {
        // The lambda reads package_ at each appearance, not at construction, which lets tests swap
        // the package between shows.
        auto view = std::make_unique<PageSetView>(key, theme, clock_, [this] { return package_; });
        view->resize(360, 480);
        return view;
    }

private slots:
    void init() {
        Test::useSupportedSystem();
        clock_ = std::make_shared<TestClock>();
        package_.reset();
    }

    // A lasts 3 s, B 5 s and C has no duration. Tab 0 holds until 3000 ms and tab 1 until 3000 +
    // 5000 = 8000 ms. C then stops the turning, so 60 s more leaves it selected.
    void eachPageStaysForItsDurationAndOneWithoutStops() {
        package_ = Test::packageWithSet("loading-ttp",
                                        {Test::page("A", 3), Test::page("B", 5), Test::page("C", std::nullopt)});
        auto view = makeView();
        view->show();
        QCOMPARE(view->pageIDs(), (QStringList{"A", "B", "C"}));
        QCOMPARE(view->selectedTab(), 0);
        clock_->advance(2999ms);
        QCOMPARE(view->selectedTab(), 0);
        clock_->advance(1ms);
        QCOMPARE(view->selectedTab(), 1);
        clock_->advance(4999ms);
        QCOMPARE(view->selectedTab(), 1);
        clock_->advance(1ms);
        QCOMPARE(view->selectedTab(), 2);
        QVERIFY(!view->isTurning());
        clock_->advance(60s);
        QCOMPARE(view->selectedTab(), 2);
        Test::saveScreenshot(view.get(), "carousel-card");
    }

    // With two 1 s pages, the selection goes to B after 1 s, wraps back to A after 2 s and returns
    // to B after 3 s.
    void pagesWithDurationsWrapAround() {
        package_ = Test::packageWithSet("s", {Test::page("A", 1), Test::page("B", 1)});
        auto view = makeView("s");
        view->show();
        clock_->advance(1s);
        clock_->advance(1s);
        QCOMPARE(view->selectedTab(), 0);
        clock_->advance(1s);
        QCOMPARE(view->selectedTab(), 1);
    }

    void missingPagesAreSkippedWithoutAGap() {
        // The third argument is the set's page order. The unknown id is dropped, so A's 1 s leads
        // straight to C.
        package_ = Test::packageWithSet("s", {Test::page("A", 1), Test::page("C", 1)}, {"A", "missing", "C"});
        auto view = makeView("s");
        view->show();
        QCOMPARE(view->pageIDs(), (QStringList{"A", "C"}));
        clock_->advance(1s);
        QCOMPARE(view->currentPageView()->page().id, QStringLiteral("C"));
    }

    // Page 0 lasts 10 s and the others 2 s. A swipe at 4 s does not restart timing: the turn stays
    // due at 10 s, so 4 s + 5999 ms still shows tab 3 and one more ms shows tab 4.
    void aSwipeKeepsTheRunningInterval() {
        QList<Page> pages;
        for (int i = 0; i < 5; ++i) pages << Test::page(QString::number(i), i == 0 ? 10 : 2);
        package_ = Test::packageWithSet("s", pages);
        auto view = makeView("s");
        view->show();
        clock_->advance(4s);
        view->swipeTo(3);
        QCOMPARE(view->selectedTab(), 3);
        clock_->advance(5999ms); // the 10 s of page 0 are still running
        QCOMPARE(view->selectedTab(), 3);
        clock_->advance(1ms);
        QCOMPARE(view->selectedTab(), 4);
    }

    void noPagesMeansNoTurning() {
        // A missing set or a set of unknown ids: nothing to show, and no timer that
        // would turn to a page that does not exist.
        package_ = Test::packageWithSet("other", {Test::page("A", 1)});
        auto view = makeView("loading-ttp");
        view->show();
        QCOMPARE(view->pageCount(), 0);
        QVERIFY(!view->isTurning());
        clock_->advance(10s);
        QCOMPARE(view->selectedTab(), 0);

        // The set exists, but its order names only ids with no pages, so the snapshot is empty.
        // The hide and show are what make the view read the new package.
        package_ = Test::packageWithSet("loading-ttp", {}, {"x", "y"});
        view->hide();
        view->show();
        QCOMPARE(view->pageCount(), 0);
        QVERIFY(!view->isTurning());
        clock_->advance(10s);

        package_.reset();
        view->hide();
        view->show();
        QCOMPARE(view->pageCount(), 0);
        QVERIFY(!view->isTurning());
    }

    // The view sits on tab 2 when the new one-page snapshot is taken, so the selection is clamped
    // to 0. A has no duration, so no tick arrives to index past the end.
    void theTabIsClampedToANewSnapshot() {
        package_ = Test::packageWithSet("s", {Test::page("A", 1), Test::page("B", 1), Test::page("C", 1)});
        auto view = makeView("s");
        view->show();
        view->swipeTo(2);
        view->hide();
        package_ = Test::packageWithSet("s", {Test::page("A", std::nullopt)});
        view->show();
        QCOMPARE(view->selectedTab(), 0);
        QCOMPARE(view->currentPageView()->page().id, QStringLiteral("A"));
        clock_->advance(5s); // and a tick would not index past the end either
        QCOMPARE(view->selectedTab(), 0);
    }

    // While the view is shown, a new package is not consulted; only the next appearance picks it
    // up.
    void theSnapshotIsTakenAtAppearance() {
        auto view = makeView("s");
        view->show();
        QCOMPARE(view->pageCount(), 0);
        package_ = Test::packageWithSet("s", {Test::page("A", 1)});
        QCOMPARE(view->pageCount(), 0);
        view->hide();
        view->show();
        QCOMPARE(view->pageCount(), 1);
        view->hide();
        QVERIFY(!view->isTurning());
    }

    // The fourth argument asks for a random starting page. Over 30 appearances with 8 pages, more
    // than one distinct start is expected. With the flag false, the start is always 0.
    void aRandomOffsetStartsAnywhere() {
        QList<Page> pages;
        for (int i = 0; i < 8; ++i) pages << Test::page(QString::number(i), std::nullopt);
        package_ = Test::packageWithSet("s", pages, {}, true);
        auto view = makeView("s");
        QSet<int> starts;
        for (int i = 0; i < 30; ++i) {
            view->show();
            starts.insert(view->selectedTab());
            view->hide();
        }
        QVERIFY(starts.size() > 1);
        package_ = Test::packageWithSet("s", pages, {}, false);
        auto fixed = makeView("s");
        fixed->show();
        QCOMPARE(fixed->selectedTab(), 0);
    }

    // Overriding the system version makes the view show nothing and start no timer, even though
    // the set is valid.
    void olderSystemsShowNoCarousel() {
        DeviceInfo::setOverride(DeviceInfo::Key::systemVersion, QStringLiteral("16.6"));
        package_ = Test::packageWithSet("s", {Test::page("A", 1)});
        auto view = makeView("s");
        view->show();
        QCOMPARE(view->pageCount(), 0);
        QVERIFY(!view->isTurning());
    }

    // In the plain theme the title's FadeIn reaches full opacity while the content's is still
    // below it. The card theme gives its title no FadeIn at all.
    void plainTitlesFadeInFirstAndContentHalfASecondLater() {
        PageView view(Test::page("A", std::nullopt), Page::Theme::plain);
        view.show();
        auto* title = view.findChild<QLabel*>("pageTitle")->findChild<FadeIn*>();
        auto* content = view.findChild<MarkdownView*>()->findChild<FadeIn*>();
        QTRY_COMPARE_WITH_TIMEOUT(title->opacity(), 1.0, Test::eventTimeoutMs);
        QVERIFY(content->opacity() < 1.0);
        QTRY_COMPARE_WITH_TIMEOUT(content->opacity(), 1.0, Test::eventTimeoutMs);
        PageView card(Test::page("B", std::nullopt), Page::Theme::card);
        card.show();
        QVERIFY(!card.findChild<QLabel*>("pageTitle")->findChild<FadeIn*>()); // the card's title does not fade
    }

    // The match is case-sensitive and accepts only the lowercase mp4 extension.
    void videoPagesByExactExtension() {
        QCOMPARE(PageView::isVideo(QUrl("https://c.example/ttp/a.mp4")), true);
        QCOMPARE(PageView::isVideo(QUrl("https://c.example/ttp/a.MP4")), false);
        QCOMPARE(PageView::isVideo(QUrl("https://c.example/ttp/a.mov")), false);
    }

    // In the plain theme the title label carries the page's third argument, and the tips line is
    // absent.
    void plainThemeShowsFullHeightPages() {
        Page p = Test::page("A", std::nullopt, QStringLiteral("Card not read"));
        package_ = Test::packageWithSet("cancellation", {p});
        auto view = makeView("cancellation", Page::Theme::plain);
        view->show();
        auto* title = view->currentPageView()->findChild<QLabel*>("pageTitle");
        QVERIFY(title);
        QCOMPARE(title->text(), QStringLiteral("Card not read"));
        QVERIFY(!view->currentPageView()->findChild<QLabel*>("pageTipsLine")); // cards only
        Test::saveScreenshot(view.get(), "carousel-plain");
    }
};

QTEST_MAIN(CarouselTest)
#include "CarouselTest.moc"
