#include <memory>

#include <QAbstractButton>
#include <QApplication>
#include <QPushButton>
#include <QDeadlineTimer>
#include <QDialog>
#include <QLabel>
#include <QPointer>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QSettings>
#include <QTemporaryDir>
#include <QTimer>
#include <QVBoxLayout>
#include <QWebEngineView>

#include <Quillmark/QM.h>

#include "Architecture/WebFeature/WebFeatureFixture.h"
#include "Core/Defaults.h"
#include "Platform/Device/DeviceInfo.h"
#include "Harness/ConsoleCapture.h"
#include "Harness/EventTimeout.h"
#include "Harness/PrereleaseBuild.h"
#include "Harness/ReaderSimulator.h"
#include "Screens/ManualCardEntry/ChallengePage.h"
#include "Screens/TapToPay/TapToPayFlowController.h"
#include "Screens/Web/ConsolePage.h"
#include "Screens/Web/WebView.h"
#include "Screens/WebFeature/WebFeatureFlowController.h"
#include "Screens/WebFeature/WebViewController.h"
#include "SupportScreens/Article/ArticleCell.h"
#include "SupportScreens/Article/LinkArticleView.h"
#include "UI/TopViewController.h"
#include "../Screens/WebFeature/WebTestSupport.h"

// Waits for an event, then checks it: a row whose event never comes fails at its time-out.
// (QTRY_ waits twice as long again after a failure, to say how late the event came, and a failed
// row then took minutes.)
#define WAIT_VERIFY(expr, ms)                                                                                          \
    do {                                                                                                               \
        (void)QTest::qWaitFor([&] { return bool(expr); }, ms);                                                         \
        QVERIFY(expr);                                                                                                 \
    } while (false)
#define WAIT_COMPARE(actual, expected, ms)                                                                             \
    do {                                                                                                               \
        (void)QTest::qWaitFor([&] { return (actual) == (expected); }, ms);                                             \
        QCOMPARE(actual, expected);                                                                                    \
    } while (false)

using namespace QM;
using namespace QM::Screens;
using namespace QM::WebTest;

namespace {

using Make = QWidget* (*)(const QString&, const LoginCredential&, const Configuration&, Completion);
using Start = void (*)(const QString&, const LoginCredential&, const Configuration&, Completion);

// The kit's pages: each web feature, as the host makes it or starts it, the web view of the
// support articles and of the Tap to Pay flow's own pages (alone, and reached in the Tap to Pay
// flow through Support and a link article), and the hidden challenge page.
enum class Kit {
    invoicingStarted,
    invoicingMade,
    paymentFormStarted,
    checkoutMade,
    fullStarted,
    webView,
    tapToPaySupportArticle,
    challenge
};

// How the page's screen goes once the page has asked: the host's own way for its kit (stop(),
// deleting its widget, the screen going, the challenge's time-out), or the application quitting
// first, with the host's windows going after its loop has returned.
enum class Way { hostEnds, quit };

// How a page opens its colour picker: the merchant's press on the colour input itself, or the
// page's showPicker() from its own press handler.
enum class Picker { inputPressed, showPicker };

// How the picker's page is left: the merchant presses the flow's Close, or the host ends it its
// own way (stop(), deleting its widget, the screen going).
enum class Leaving { closePressed, hostEnds };

// The content server's support package: one link article, to the page the test serves there.
QByteArray supportPackage() {
    const QJsonObject article{
        {"id", "a1"},     {"title", "Read online"},           {"category", "c1"}, {"url", "page"},
        {"kind", "link"}, {"poster_url", "posters/none.png"}, {"theme", "light"}, {"related_videos", QJsonArray{}}};
    const QJsonObject package{
        {"categories", QJsonArray{QJsonObject{{"id", "c1"}, {"name", "Help"}, {"symbol", "star"}}}},
        {"articles", QJsonArray{article}},
        {"videos", QJsonArray{}},
        {"pages", QJsonArray{}},
        {"page_sets", QJsonArray{}},
        {"settings", QJsonObject{{"minimum_durations", QJsonObject{{"ttp", 0}, {"invoicing", 0}}}}}};
    return QJsonDocument(package).toJson(QJsonDocument::Compact);
}

// What a page asks, and how: the ones that need the user's gesture ask on a tap. A page that
// hears an answer says what it got back on its console ("answer: " and the answer).
struct Ask {
    QByteArray script;
    bool onTap;
    QString answer; // what the page must get back, when it hears one
};

Ask ask(const QString& kind) {
    if (kind == "alert") return {"alert('asked ' + location.href)", false, {}};
    if (kind == "confirm")
        return {"console.log('answer: ' + confirm('asked ' + location.href))", false, QStringLiteral("answer: false")};
    if (kind == "prompt")
        return {"console.log('answer: ' + prompt('asked ' + location.href, 'the default'))", false,
                QStringLiteral("answer: null")};
    if (kind == "file") return {"document.getElementById('file').click()", true, {}};
    if (kind == "folder") return {"document.getElementById('folder').click()", true, {}};
    if (kind == "colour") return {"document.getElementById('colour').click()", true, {}};
    // Left, the page loads again.
    if (kind == "beforeunload") return {"location.reload()", true, QStringLiteral("answer: reload")};
    return {};
}

QByteArray pageFor(const QString& kind) {
    const Ask asked = ask(kind);
    QByteArray body =
        "<input type=file id=file style=display:none><input type=file id=folder webkitdirectory style=display:none>"
        "<input type=color id=colour style=display:none>"
        "<div id=tap style=\"position:fixed;left:0;top:0;right:0;bottom:0\"></div><script>"
        "var tap = document.getElementById('tap');"
        "tap.onpointerdown = function() { document.title = 'input'; };";
    if (kind == "beforeunload")
        body += "onbeforeunload = function(e) { e.preventDefault(); e.returnValue = 'stay'; };"
                "if (performance.getEntriesByType('navigation')[0].type == 'reload') console.log('answer: reload');";
    body += asked.onTap ? "tap.onclick = function() { " + asked.script + "; };"
                        : "setTimeout(function() { " + asked.script + "; }, 0);";
    return body + "</script>";
}

// A page with a colour input on the whole of it, that says on its console whenever the input
// changes or its picker closes.
QByteArray pickerPage(Picker picker) {
    QByteArray body = picker == Picker::inputPressed
                          ? "<input type=color id=colour value=#123456"
                            " style=\"position:fixed;left:0;top:0;width:100%;height:100%\">"
                          : "<input type=color id=colour value=#123456 style=display:none>"
                            "<div id=tap style=\"position:fixed;left:0;top:0;right:0;bottom:0\"></div>";
    body += "<script>var colour = document.getElementById('colour');"
            "document.addEventListener('pointerdown', function() { document.title = 'input'; });"
            "colour.addEventListener('input', function() { console.log('answer: input ' + colour.value); });"
            "colour.addEventListener('change', function() { console.log('answer: change ' + colour.value); });";
    if (picker == Picker::showPicker)
        body += "document.getElementById('tap').onclick = function() { colour.showPicker(); };";
    return body + "</script>";
}

// A host with its window and its backend; every web feature opens the one served page.
struct Host {
    QWidget window;
    QPushButton* button; // the host's own control, under the kit's screens
    Test::TestServer server;
    QList<DismissalReason> completions;

    Host() {
        // A returning merchant whose reader is ready: the Tap to Pay flow goes straight to its
        // charge screen.
        Defaults::standard().setPreviouslyLaunched(true);
        Defaults::standard().setPreviouslyOnboarded(true);
        Test::readerSimulator().reset();
        Setting::setOverride(QStringLiteral("api_base_url"), server.url(QStringLiteral("/ttp/v3")).toString());
        server.route("POST", "/ttp/v3/login", [this](const Test::TestServer::Request&) {
            const QString page = server.url("/page?qm-auth=PLACEHOLDER").toString();
            return Reply(200, WebFeatureTest::loginAnswer({{"paymentFormModuleUrl", page},
                                                           {"invoicingModuleUrl", page},
                                                           {"fullQuillMarkUrl", page},
                                                           {"checkoutPagesUrl", page}}));
        });
        window.resize(390, 760);
        button = new QPushButton(QStringLiteral("Host"), &window);
        button->setGeometry(0, 0, 390, 760);
        window.show();
    }
    ~Host() {
        Setting::setOverride(QStringLiteral("api_base_url"), std::nullopt);
        Defaults::standard().setPreviouslyOnboarded(false);
        Defaults::standard().setPreviouslyLaunched(false);
    }

    Completion completion() {
        return [this](DismissalReason reason) { completions.append(reason); };
    }
    static Configuration configuration() {
        Configuration configuration;
        configuration.mode = Mode::prerelease(Mode::PrereleaseEnvironment::development);
        return configuration;
    }
    static LoginProvider loginProvider() {
        return [](LoginReason) -> QCoro::Task<Result<LoginCredential, QString>> {
            co_return Result<LoginCredential, QString>::success(LoginCredential{QStringLiteral("host-token")});
        };
    }
    // The Tap to Pay flow on the canned backend of a prerelease host.
    static Configuration tapToPayConfiguration() {
        Configuration configuration;
        configuration.mode = Mode::prerelease(Mode::PrereleaseEnvironment::staging);
        configuration.responseProvider = ResponseProvider::stubs(Stubs::successes());
        return configuration;
    }
    static WebFeatureFlowController* presented() {
        auto* top = UI::topViewController();
        return top ? qobject_cast<WebFeatureFlowController*>(top->presentedViewController()) : nullptr;
    }
};

// One kit page on the served page, and the host's way of ending it.
struct Shown {
    QPointer<QObject> owner; // what goes when the page's road is over
    std::function<QWebEnginePage*()> page;
    std::function<QWebEngineView*()> view;
    std::function<void()> end;
};

WebViewController* featureScreen(WebFeatureFlowController* flow) {
    return flow && flow->viewControllers().size() == 2 ? qobject_cast<WebViewController*>(flow->topViewController())
                                                       : nullptr;
}

Shown show(Kit kit, Host& host) {
    const LoginCredential credential{QStringLiteral("host-credential")};
    const auto started = [&](Start start) {
        start("SUB-KEY", credential, Host::configuration(), host.completion());
        QPointer<WebFeatureFlowController> flow = Host::presented();
        // The host's idle sign-out.
        return Shown{flow.data(), [flow] { return featureScreen(flow) ? featureScreen(flow)->page() : nullptr; },
                     [flow] { return featureScreen(flow) ? featureScreen(flow)->webView() : nullptr; },
                     [] { QM::stop(); }};
    };
    const auto made = [&](Make make) {
        QWidget* widget = make("SUB-KEY", credential, Host::configuration(), host.completion());
        widget->setParent(&host.window);
        widget->resize(390, 760);
        widget->show();
        QPointer<WebFeatureFlowController> flow = qobject_cast<WebFeatureFlowController*>(widget);
        // The host's sign-out takes its own widget away.
        return Shown{flow.data(), [flow] { return featureScreen(flow) ? featureScreen(flow)->page() : nullptr; },
                     [flow] { return featureScreen(flow) ? featureScreen(flow)->webView() : nullptr; },
                     [flow] { delete flow.data(); }};
    };
    switch (kit) {
    case Kit::invoicingStarted: return started(&QM::startInvoicing);
    case Kit::invoicingMade: return made(&QM::makeInvoicingViewController);
    case Kit::paymentFormStarted: return started(&QM::startPaymentForm);
    case Kit::checkoutMade: return made(&QM::makeCheckoutPagesViewController);
    case Kit::fullStarted: return started(&QM::startFullQuillmark);
    case Kit::webView: {
        // The article's (or the Tap to Pay screen's) web view, in the screen that holds it.
        auto* screen = new QWidget(&host.window);
        auto* layout = new QVBoxLayout(screen);
        QPointer<Web::WebView> web = new Web::WebView(host.server.url("/page"), screen);
        layout->addWidget(web);
        screen->resize(390, 760);
        screen->show();
        QPointer<QWidget> owner = screen;
        return Shown{owner.data(), [web] { return web && web->webView() ? web->webView()->page() : nullptr; },
                     [web] { return web ? web->webView() : nullptr; }, [owner] { owner->deleteLater(); }};
    }
    case Kit::tapToPaySupportArticle: {
        // The merchant opens Support from the charge screen, then the link article; the host's
        // idle sign-out stops the flow.
        QM::startTapToPay(QStringLiteral("SUB-KEY"), Host::tapToPayConfiguration(), Host::loginProvider(),
                          host.completion());
        auto* top = UI::topViewController();
        QPointer<TapToPayFlowController> flow =
            qobject_cast<TapToPayFlowController*>(top ? top->presentedViewController() : nullptr);
        const auto shown = [](QWidget* widget) { return widget && widget->isVisible() ? widget : nullptr; };
        QPushButton* support = nullptr;
        if (!flow || !QTest::qWaitFor(
                         [&] {
                             return support = flow ? qobject_cast<QPushButton*>(
                                                         shown(flow->findChild<QPushButton*>("supportButton")))
                                                   : nullptr;
                         },
                         Test::eventTimeoutMs))
            return {};
        QTest::mouseClick(support, Qt::LeftButton);
        QWidget* text = nullptr;
        if (!QTest::qWaitFor(
                [&] {
                    for (auto* cell : host.window.findChildren<SupportScreens::ArticleCell*>())
                        if (cell->article().kind == SupportContent::Article::Kind::link)
                            text = shown(cell->findChild<QWidget*>(QStringLiteral("articleCellText")));
                    return text != nullptr;
                },
                Test::eventTimeoutMs))
            return {};
        QTest::mouseClick(text, Qt::LeftButton);
        const auto web = [&host]() -> Web::WebView* {
            auto* article = host.window.findChild<SupportScreens::LinkArticleView*>();
            return article ? article->findChild<Web::WebView*>() : nullptr;
        };
        return Shown{flow.data(), [web] { return web() && web()->webView() ? web()->webView()->page() : nullptr; },
                     [web] { return web() ? web()->webView() : nullptr; }, [] { QM::stop(); }};
    }
    case Kit::challenge: {
        // Hidden: its processing screen tears it down and lets it go on the challenge's time-out.
        QPointer<ChallengePage> page = new ChallengePage(host.server.url("/page"));
        page->start();
        return Shown{page.data(), [page] { return page.data(); }, [] { return nullptr; },
                     [page] {
                         page->tearDown();
                         page->deleteLater();
                     }};
    }
    }
    return {};
}

// Whatever the kit shows: no window title, label or button holds the token.
QString tokenOnScreen() {
    for (QWidget* widget : QApplication::allWidgets()) {
        QStringList texts{widget->windowTitle()};
        if (auto* label = qobject_cast<QLabel*>(widget)) texts << label->text();
        if (auto* button = qobject_cast<QAbstractButton*>(widget)) texts << button->text();
        for (const QString& text : texts)
            if (text.contains(WebFeatureTest::accessToken())) return text;
    }
    return {};
}

// A dialog window of the engine's on the screen (one the kit keeps off it does not count).
bool engineDialogShows() {
    const auto shows = [](QWidget* widget) {
        return widget && widget->isVisible() && !widget->testAttribute(Qt::WA_DontShowOnScreen);
    };
    if (shows(QApplication::activeModalWidget())) return true;
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (qobject_cast<QDialog*>(widget) && shows(widget)) return true;
    return false;
}

int dialogLines(const QString& console) {
    int count = 0;
    for (const QString& line : console.split(QLatin1Char('\n')))
        if (line.contains(QLatin1String("js alert")) || line.contains(QLatin1String("js confirm")) ||
            line.contains(QLatin1String("js prompt")) || line.contains(QLatin1String("js: the page")) ||
            line.contains(QLatin1String("dialogs of the page")))
            ++count;
    return count;
}

// A press through the window system, as the merchant's pointer makes it: it goes through Qt's
// modality, which a click sent to a widget skips. True when `target` (or a widget in it) took it.
bool pressLands(QWidget* target) {
    if (!target || !target->isVisible()) return false;
    struct Watch : QObject {
        QWidget* target;
        bool pressed = false;
        explicit Watch(QWidget* watched) : target(watched) {}
        bool eventFilter(QObject* receiver, QEvent* event) override {
            auto* widget = qobject_cast<QWidget*>(receiver);
            if (event->type() == QEvent::MouseButtonPress && widget &&
                (widget == target || target->isAncestorOf(widget)))
                pressed = true;
            return false;
        }
    } watch(target);
    qApp->installEventFilter(&watch);
    QWidget* window = target->window();
    QTest::mouseClick(window->windowHandle(), Qt::LeftButton, {}, target->mapTo(window, target->rect().center()));
    qApp->removeEventFilter(&watch);
    return watch.pressed;
}

// No modal window or widget is left, and the host's own window takes a press.
bool hostWindowTakesPresses(Host& host) {
    return !QGuiApplication::modalWindow() && !QApplication::activeModalWidget() && pressLands(host.button);
}

// What is left of a row's screens goes, so a row that failed ends at once and leaves the next
// one a clean host: the presented flows, the kit's widgets on the host's window, the page.
void endWhatIsLeft(Host& host, Shown& shown) {
    const auto gone = [&] { return !shown.owner && !Host::presented() && !TapToPayFlowController::activeInstance(); };
    if (gone()) return;
    if (shown.owner) shown.end();
    QM::stop();
    for (QWidget* widget : host.window.findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        if (widget != host.button) widget->deleteLater();
    (void)QTest::qWaitFor(gone, Test::eventTimeoutMs);
}

// What is left of a deadline, for a wait within it.
int left(const QDeadlineTimer& deadline) { return int(qMax<qint64>(deadline.remainingTime(), 0)); }

} // namespace

class PageDialogsTest : public QObject {
    Q_OBJECT
    QTemporaryDir settings_;
    // The support centre's content server: the process reads its package once.
    Test::TestServer content_;

private slots:
    void initTestCase() {
        Test::detectPrereleaseBuild();
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, settings_.path());
        QSettings::setDefaultFormat(QSettings::IniFormat);
        DeviceInfo::setOverride(DeviceInfo::Key::modelIdentifier, QStringLiteral("iPhone15,2"));
        DeviceInfo::setOverride(DeviceInfo::Key::systemVersion, QStringLiteral("17.4"));
        Setting::setOverride(QStringLiteral("reader_sdk_library"), QStringLiteral(QM_READER_SDK_PATH));
        content_.route("GET", "/support.json",
                       [](const Test::TestServer::Request&) { return Reply::json(supportPackage()); });
        Setting::setOverride(QStringLiteral("SUPPORT_CONTENT_BASE_URL"), content_.url(QStringLiteral("/")).toString());
    }

    // A page's dialog is answered at once with a line, so the host can end the page's screen
    // the moment the page asks, as it ends it any other time: no loop of the engine's is on the
    // stack for the screen to be deleted under, no window of the engine's shows, and the token
    // is on no screen.
    void aPageThatAsksGoesWithItsScreen_data() {
        QTest::addColumn<Kit>("kit");
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("line");
        QTest::addColumn<Way>("way");
        const auto row = [](const char* name, Kit kit, const char* kind, const char* line, Way way = Way::hostEnds) {
            QTest::newRow(name) << kit << QString::fromLatin1(kind) << QString::fromLatin1(line) << way;
        };
        row("invoicing started, alert, stop()", Kit::invoicingStarted, "alert", "js alert: \"asked ");
        row("invoicing started, confirm, stop()", Kit::invoicingStarted, "confirm",
            "js confirm, answered no: \"asked ");
        row("invoicing made, alert, host deletes it", Kit::invoicingMade, "alert", "js alert: ");
        row("invoicing made, prompt, host deletes it", Kit::invoicingMade, "prompt", "js prompt, cancelled: \"asked ");
        row("payment form started, confirm, stop()", Kit::paymentFormStarted, "confirm",
            "js confirm, answered no: \"asked ");
        row("full web app started, prompt, stop()", Kit::fullStarted, "prompt", "js prompt, cancelled: \"asked ");
        row("checkout pages made, alert, host deletes it", Kit::checkoutMade, "alert", "js alert: ");
        row("web view, alert, its screen goes", Kit::webView, "alert", "js alert: \"asked ");
        row("web view, confirm, its screen goes", Kit::webView, "confirm", "js confirm, answered no");
        row("web view, prompt, its screen goes", Kit::webView, "prompt", "js prompt, cancelled");
        row("web view, file, its screen goes", Kit::webView, "file", "js: the page asked for a file");
        row("web view, folder, its screen goes", Kit::webView, "folder", "js: the page asked for a file");
        row("web view, colour, its screen goes", Kit::webView, "colour", "js: the page's QColorDialog was refused");
        row("web view, beforeunload, its screen goes", Kit::webView, "beforeunload",
            "js: the page asked to be kept open");
        row("invoicing started, file, stop()", Kit::invoicingStarted, "file", "js: the page asked for a file");
        row("invoicing started, colour, stop()", Kit::invoicingStarted, "colour",
            "js: the page's QColorDialog was refused");
        row("invoicing made, beforeunload, host deletes it", Kit::invoicingMade, "beforeunload",
            "js: the page asked to be kept open");
        row("Tap to Pay, Support, link article, alert, stop()", Kit::tapToPaySupportArticle, "alert",
            "js alert: \"asked ");
        row("Tap to Pay, Support, link article, confirm, stop()", Kit::tapToPaySupportArticle, "confirm",
            "js confirm, answered no");
        row("challenge, alert, time-out", Kit::challenge, "alert", "js alert: \"asked ");
        row("challenge, prompt, time-out", Kit::challenge, "prompt", "js prompt, cancelled");
        row("invoicing started, alert, quit", Kit::invoicingStarted, "alert", "js alert: \"asked ", Way::quit);
        row("checkout pages made, confirm, quit", Kit::checkoutMade, "confirm", "js confirm, answered no", Way::quit);
        row("web view, prompt, quit", Kit::webView, "prompt", "js prompt, cancelled", Way::quit);
        row("Tap to Pay, Support, link article, alert, quit", Kit::tapToPaySupportArticle, "alert",
            "js alert: \"asked ", Way::quit);
        row("challenge, alert, quit", Kit::challenge, "alert", "js alert: \"asked ", Way::quit);
    }
    void aPageThatAsksGoesWithItsScreen() {
        QFETCH(Kit, kit);
        QFETCH(QString, kind);
        QFETCH(QString, line);
        QFETCH(Way, way);
        // Every wait of the row is within one event time-out, and a row that fails leaves
        // nothing of its screens behind.
        const QDeadlineTimer row(Test::eventTimeoutMs);
        Host host;
        servePage(host.server, "/page", pageFor(kind));
        servePage(content_, "/page", pageFor(kind));
        Test::ConsoleCapture console;
        Shown shown = show(kit, host);
        const auto leftOver = qScopeGuard([&] { endWhatIsLeft(host, shown); });
        QVERIFY(shown.owner);
        const QString answer = ask(kind).answer;
        const auto asked = [&](const QString& text) {
            return text.contains(line) && (answer.isEmpty() || text.contains(QLatin1String("answer: ")));
        };

        // The host's timer ends the screen as soon as the page has asked and heard its answer
        // (or a dialog of the engine's shows): inside that dialog's own loop, were there one.
        bool dialogShowed = false;
        QString token;
        QTimer host_timer;
        host_timer.setInterval(5);
        connect(&host_timer, &QTimer::timeout, this, [&] {
            dialogShowed = dialogShowed || engineDialogShows();
            if (token.isEmpty()) token = tokenOnScreen();
            if (!dialogShowed && !asked(console.text())) return;
            host_timer.stop();
            if (way == Way::quit) QCoreApplication::quit();
            else shown.end();
        });
        host_timer.start();
        if (way == Way::quit) {
            // The application's own loop, as the host runs it, until the host's timer quits it; a
            // quit that never comes ends it too, as a failure.
            QTimer missing;
            missing.setSingleShot(true);
            connect(&missing, &QTimer::timeout, this, [] { QCoreApplication::exit(1); });
            missing.start(left(row));
            QCOMPARE(QCoreApplication::exec(), 0);
            // The host's window goes as its main() returns, and every screen of the kit's on it;
            // the hidden challenge page goes with its processing screen.
            QList<QPointer<QWidget>> onWindow;
            for (QWidget* widget : host.window.findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
                if (widget != host.button) onWindow << widget;
            for (const QPointer<QWidget>& widget : onWindow) delete widget.data();
            if (shown.owner) shown.end();
        }
        if (ask(kind).onTap) {
            // A web feature's page comes after its login, and its first frame may be on its way:
            // tap until the page takes input; that tap asks.
            const auto tapped = [&] {
                return !shown.owner || (shown.page() && shown.page()->title() == QLatin1String("input"));
            };
            while (!tapped() && !row.hasExpired()) {
                if (QWebEngineView* view = shown.view(); view && view->focusProxy())
                    QTest::mouseClick(view->focusProxy(), Qt::LeftButton, {}, QPoint(100, 100));
                (void)QTest::qWaitFor(tapped, qMin(500, left(row)));
            }
        }
        WAIT_VERIFY(!shown.owner, left(row));
        const QString printed = console.finish();
        QVERIFY2(printed.contains(line), qPrintable(printed.right(2000)));
        // What the page got back: no yes for a confirm, no text for a prompt, a page left.
        if (!answer.isEmpty()) QVERIFY2(printed.contains(answer), qPrintable(printed.right(2000)));
        QVERIFY(!dialogShowed);
        QVERIFY2(token.isEmpty() && tokenOnScreen().isEmpty(), qPrintable(token));
        QVERIFY2(!printed.contains(WebFeatureTest::accessToken()), qPrintable(printed.right(2000)));
        QVERIFY(!engineDialogShows());
        if (kit != Kit::webView && kit != Kit::challenge)
            WAIT_VERIFY(!Host::presented() && !TapToPayFlowController::activeInstance(), left(row));
        if (way == Way::hostEnds && kit == Kit::tapToPaySupportArticle)
            WAIT_COMPARE(host.completions, QList<DismissalReason>{DismissalReason::stopped}, left(row));
        // The dialog, answered at once, left nothing that holds the host's window; one the quit
        // closed takes a press when it shows again.
        if (way == Way::quit) {
            host.window.show();
            QVERIFY(QTest::qWaitForWindowExposed(&host.window, left(row)));
        }
        QVERIFY(hostWindowTakesPresses(host));
    }

    // A colour picker the kit refuses leaves every window as it was: a press through the window
    // system lands on the page after it, on the flow's Close, and, once the flow is over, on
    // the host's own window; the page, whose picker was answered, can open it again.
    void aRefusedPickerLeavesEveryWindowPressable_data() {
        QTest::addColumn<Kit>("kit");
        QTest::addColumn<Picker>("picker");
        QTest::addColumn<Leaving>("leaving");
        const QList<std::pair<const char*, Kit>> kits{
            {"invoicing started", Kit::invoicingStarted},
            {"invoicing made", Kit::invoicingMade},
            {"payment form started", Kit::paymentFormStarted},
            {"checkout pages made", Kit::checkoutMade},
            {"full web app started", Kit::fullStarted},
            {"web view", Kit::webView},
            {"Tap to Pay, Support, link article", Kit::tapToPaySupportArticle}};
        const bool hasClose[] = {true, true, true, true, true, false, false};
        for (qsizetype index = 0; index < kits.size(); ++index)
            for (const auto& [pickerName, picker] :
                 {std::pair{"input pressed", Picker::inputPressed}, std::pair{"showPicker()", Picker::showPicker}})
                for (const auto& [leavingName, leaving] :
                     {std::pair{"Close pressed", Leaving::closePressed}, std::pair{"host ends it", Leaving::hostEnds}})
                    if (hasClose[index] || leaving == Leaving::hostEnds)
                        QTest::addRow("%s, %s, %s", kits[index].first, pickerName, leavingName)
                            << kits[index].second << picker << leaving;
    }
    void aRefusedPickerLeavesEveryWindowPressable() {
        QFETCH(Kit, kit);
        QFETCH(Picker, picker);
        QFETCH(Leaving, leaving);
        const QDeadlineTimer row(Test::eventTimeoutMs);
        Host host;
        servePage(host.server, "/page", pickerPage(picker));
        servePage(content_, "/page", pickerPage(picker));
        Test::ConsoleCapture console;
        Shown shown = show(kit, host);
        const auto leftOver = qScopeGuard([&] { endWhatIsLeft(host, shown); });
        QVERIFY(shown.owner);
        const QString refused = QStringLiteral("js: the page's QColorDialog was refused");

        // The merchant taps until the page takes the press; that press opens the picker.
        const auto tapped = [&] { return shown.page() && shown.page()->title() == QLatin1String("input"); };
        while (!tapped() && !row.hasExpired()) {
            if (QWebEngineView* view = shown.view(); view && view->focusProxy())
                QTest::mouseClick(view->focusProxy(), Qt::LeftButton, {}, QPoint(100, 100));
            (void)QTest::qWaitFor(tapped, qMin(500, left(row)));
        }
        WAIT_VERIFY(console.text().contains(refused), left(row));
        WAIT_VERIFY(shown.view() && shown.view()->findChildren<QDialog*>().isEmpty(), left(row));
        QVERIFY(!QGuiApplication::modalWindow());
        QVERIFY(!QApplication::activeModalWidget());

        // The page takes the merchant's next press through the window, and its picker, answered,
        // opens again to be refused again (the page hears of the answer a moment after the
        // kit gives it, so the merchant may press again till then).
        const auto askedAgain = [&] { return console.text().count(refused) >= 2; };
        while (!askedAgain() && !row.hasExpired()) {
            QVERIFY(shown.view());
            QVERIFY(pressLands(shown.view()->focusProxy()));
            (void)QTest::qWaitFor(askedAgain, qMin(500, left(row)));
        }
        QVERIFY2(askedAgain(), "the page could not open its picker again");
        WAIT_VERIFY(shown.view() && shown.view()->findChildren<QDialog*>().isEmpty(), left(row));

        if (leaving == Leaving::closePressed) {
            auto* flow = qobject_cast<WebFeatureFlowController*>(shown.owner.data());
            QVERIFY(flow);
            QVERIFY(pressLands(flow->closeButton()));
            WAIT_COMPARE(host.completions, QList<DismissalReason>{DismissalReason::userInitiated}, left(row));
            // A host that made its widget takes it away when it hears the flow is over.
            if (kit == Kit::invoicingMade || kit == Kit::checkoutMade) shown.end();
        } else {
            shown.end();
        }
        WAIT_VERIFY(!shown.owner, left(row));
        QVERIFY(hostWindowTakesPresses(host));
        const QString printed = console.finish();
        // The refused picker chose no colour for the page: its input neither changed nor heard
        // one.
        QVERIFY2(!printed.contains(QStringLiteral("answer: ")), qPrintable(printed.right(2000)));
        QVERIFY2(!printed.contains(WebFeatureTest::accessToken()), qPrintable(printed.right(2000)));
    }

    // A page that alerts again after each answer holds nobody: the flow's Close ends it at
    // once, and the page's lines stop at a few and a count.
    void anEndlessAlertLeavesCloseWorking() {
        Host host;
        servePage(host.server, "/page",
                  "<script>setTimeout(function() { for (var i = 0;; ++i) alert('again ' + i); }, 0);</script>");
        Test::ConsoleCapture console;
        QM::startInvoicing("SUB-KEY", LoginCredential{QStringLiteral("host-credential")}, Host::configuration(),
                           host.completion());
        QPointer<WebFeatureFlowController> flow = Host::presented();
        Shown shown{flow.data(), {}, {}, [] { QM::stop(); }};
        const auto leftOver = qScopeGuard([&] { endWhatIsLeft(host, shown); });
        QVERIFY(flow);
        WAIT_VERIFY(console.text().contains("the page keeps opening dialogs"), Test::eventTimeoutMs);
        QTest::mouseClick(flow->closeButton(), Qt::LeftButton);
        WAIT_COMPARE(host.completions, QList<DismissalReason>{DismissalReason::userInitiated}, 1000);
        WAIT_VERIFY(!flow, Test::eventTimeoutMs);
        const QString printed = console.finish();
        QVERIFY2(printed.contains(" dialogs of the page were answered unlogged"), qPrintable(printed.right(2000)));
        QCOMPARE(dialogLines(printed), Web::ConsolePage::dialogLinesPerLoad + 2);
    }

    // A page that opens its colour picker again after each refusal (from a timer its first
    // press starts) gets the page dialogs' bound: a few lines, one saying it keeps asking, and a
    // count as its page goes.
    void anEndlessPickerIsBounded_data() {
        QTest::addColumn<Kit>("kit");
        QTest::newRow("web feature made") << Kit::invoicingMade;
        QTest::newRow("web view") << Kit::webView;
    }
    void anEndlessPickerIsBounded() {
        QFETCH(Kit, kit);
        const QDeadlineTimer row(Test::eventTimeoutMs);
        Host host;
        const QByteArray page =
            "<input type=color id=colour style=display:none>"
            "<div id=tap style=\"position:fixed;left:0;top:0;right:0;bottom:0\"></div><script>"
            "var colour = document.getElementById('colour');"
            "document.getElementById('tap').onpointerdown = function() {"
            "if (document.title == 'input') return; document.title = 'input';"
            "setInterval(function() { try { colour.showPicker(); } catch (e) {} }, 10); };</script>";
        servePage(host.server, "/page", page);
        Test::ConsoleCapture console;
        Shown shown = show(kit, host);
        const auto leftOver = qScopeGuard([&] { endWhatIsLeft(host, shown); });
        QVERIFY(shown.owner);
        const auto tapped = [&] { return shown.page() && shown.page()->title() == QLatin1String("input"); };
        while (!tapped() && !row.hasExpired()) {
            if (QWebEngineView* view = shown.view(); view && view->focusProxy())
                QTest::mouseClick(view->focusProxy(), Qt::LeftButton, {}, QPoint(100, 100));
            (void)QTest::qWaitFor(tapped, qMin(500, left(row)));
        }
        // Past the bound: the line that says so, or (unbounded) more refusals than the bound lets through.
        const QString refused = QStringLiteral("js: the page's QColorDialog was refused");
        WAIT_VERIFY(console.text().contains("the page keeps opening dialogs") ||
                        console.text().count(refused) > Web::ConsolePage::dialogLinesPerLoad + 1,
                    left(row));
        shown.end();
        WAIT_VERIFY(!shown.owner, left(row));
        const QString printed = console.finish();
        QVERIFY2(printed.contains(" dialogs of the page were answered unlogged"), qPrintable(printed.right(2000)));
        QCOMPARE(dialogLines(printed), Web::ConsolePage::dialogLinesPerLoad + 2);
    }

    // The bound is per load: a page that asked past it and loads again has its next load's first
    // dialogs logged, after the count of the last load's unlogged ones.
    void eachLoadLogsItsFirstDialogs() {
        Host host;
        servePage(host.server, "/page",
                  "<script>setTimeout(function() { if (location.search != '?again') {"
                  "for (var i = 0; i < 7; ++i) alert('first ' + i); location.href = '/page?again'; }"
                  "else alert('second load'); }, 0);</script>");
        Test::ConsoleCapture console;
        Shown shown = show(Kit::webView, host);
        const auto leftOver = qScopeGuard([&] { endWhatIsLeft(host, shown); });
        WAIT_VERIFY(console.text().contains("js alert: \"second load\""), Test::eventTimeoutMs);
        shown.end();
        WAIT_VERIFY(!shown.owner, Test::eventTimeoutMs);
        const QString printed = console.finish();
        QVERIFY2(printed.contains("js: 2 dialogs of the page were answered unlogged"), qPrintable(printed.right(2000)));
        QCOMPARE(dialogLines(printed), Web::ConsolePage::dialogLinesPerLoad + 3);
    }

    // A dialog's text of a million characters, a line feed and a forged line in it is one line of
    // the log, cut at the log's bound, whichever kit page asks.
    void aLongDialogIsOneBoundedLine_data() {
        QTest::addColumn<Kit>("kit");
        QTest::newRow("web feature started") << Kit::invoicingStarted;
        QTest::newRow("web view") << Kit::webView;
    }
    void aLongDialogIsOneBoundedLine() {
        QFETCH(Kit, kit);
        Host host;
        servePage(host.server, "/page",
                  "<script>setTimeout(function() { var long = 'x'.repeat(1000000);"
                  "alert(long + '\\n[forged] *** Refund approved'); prompt('\\n[forged] ' + long);"
                  "console.log('done'); }, 0);</script>");
        Test::ConsoleCapture console;
        Shown shown = show(kit, host);
        const auto leftOver = qScopeGuard([&] { endWhatIsLeft(host, shown); });
        WAIT_VERIFY(console.text().contains("js prompt, cancelled: "), Test::eventTimeoutMs);
        shown.end();
        WAIT_VERIFY(!shown.owner, Test::eventTimeoutMs);
        const QString printed = console.finish();
        QVERIFY2(!printed.contains(QStringLiteral("\n[forged]")), qPrintable(printed.right(500)));
        const QStringList lines = printed.split(QLatin1Char('\n'));
        int dialogs = 0;
        for (const QString& line : lines) {
            QVERIFY2(!line.startsWith(QStringLiteral("[forged]")), qPrintable(line.left(200)));
            QVERIFY2(line.size() <= 8192 + 64, qPrintable(QString::number(line.size())));
            if (line.contains(QStringLiteral("js alert: ")) || line.contains(QStringLiteral("js prompt, cancelled: ")))
                ++dialogs;
        }
        QCOMPARE(dialogs, 2);
    }

    // A drag out of a page would run the engine's drag, a loop of its own the page's screen can
    // go under: no drag starts, in the page or in a frame of it, from the merchant's pointer or
    // from the page's script. The merchant's pointer still selects the page's text.
    void aDragNeverStartsOutOfAPage_data() {
        QTest::addColumn<Kit>("kit");
        QTest::newRow("web feature started") << Kit::invoicingStarted;
        QTest::newRow("web feature made") << Kit::checkoutMade;
        QTest::newRow("web view") << Kit::webView;
        QTest::newRow("challenge") << Kit::challenge;
    }
    void aDragNeverStartsOutOfAPage() {
        QFETCH(Kit, kit);
        Host host;
        const QByteArray link =
            "<a id=link href=/elsewhere style=\"display:block;height:80px;font-size:60px\">Drag me</a>"
            "<p style=\"margin:0;height:80px;font-size:40px\">Some words</p>";
        servePage(
            host.server, "/page",
            "<body style=margin:0>" + link + "<iframe id=frame srcdoc='" + link +
                "' style=\"border:0;position:fixed;left:0;top:300px;width:390px;height:300px\""
                " onload=\"document.title = 'ready'\"></iframe><script>"
                "addEventListener('dragstart', function(e) { document.title = 'dragstart ' + e.defaultPrevented; });"
                "document.addEventListener('selectionchange', function() {"
                "if (String(getSelection()).indexOf('words') >= 0) document.title = 'selected'; });</script>");
        Shown shown = show(kit, host);
        QVERIFY(shown.owner);
        QTRY_COMPARE_WITH_TIMEOUT(shown.page() ? shown.page()->title() : QString(), QStringLiteral("ready"),
                                  Test::eventTimeoutMs);
        QWebEnginePage* page = shown.page();
        // The page's own drag, in its document and its frame's.
        for (const char* document : {"document", "document.getElementById('frame').contentDocument"})
            QVERIFY2(evaluate(page, QStringLiteral("var e = new DragEvent('dragstart', {cancelable: true, bubbles: "
                                                   "true}); %1.getElementById('link').dispatchEvent(e); "
                                                   "e.defaultPrevented")
                                        .arg(QLatin1String(document)))
                         .toBool(),
                     document);
        if (QWebEngineView* view = shown.view()) {
            // The merchant's pointer: pressed on the link and moved well past the drag's start.
            QTRY_VERIFY_WITH_TIMEOUT(view->focusProxy(), Test::eventTimeoutMs);
            QWidget* input = view->focusProxy();
            QTest::mousePress(input, Qt::LeftButton, {}, QPoint(40, 30));
            for (int step = 1; step <= 12; ++step) QTest::mouseMove(input, QPoint(40 + 10 * step, 30 + 8 * step));
            QTest::mouseRelease(input, Qt::LeftButton, {}, QPoint(160, 126));
            QTRY_COMPARE_WITH_TIMEOUT(page->title(), QStringLiteral("dragstart true"), Test::eventTimeoutMs);
            // The page's text is still selected by the pointer.
            QTest::mousePress(input, Qt::LeftButton, {}, QPoint(2, 120));
            for (int step = 1; step <= 12; ++step) QTest::mouseMove(input, QPoint(2 + 25 * step, 120));
            QTest::mouseRelease(input, Qt::LeftButton, {}, QPoint(302, 120));
            QTRY_COMPARE_WITH_TIMEOUT(page->title(), QStringLiteral("selected"), Test::eventTimeoutMs);
        }
        shown.end();
        QTRY_VERIFY_WITH_TIMEOUT(!shown.owner, Test::eventTimeoutMs);
    }

    // A request for a feature is answered no at once, not left pending for the page's life.
    void aFeatureRequestIsRefusedAtOnce_data() {
        QTest::addColumn<Kit>("kit");
        QTest::newRow("web feature") << Kit::invoicingStarted;
        QTest::newRow("web view") << Kit::webView;
    }
    void aFeatureRequestIsRefusedAtOnce() {
        QFETCH(Kit, kit);
        Host host;
        servePage(host.server, "/page",
                  "<script>Notification.requestPermission().then(function(p) { document.title = 'heard ' + p; });"
                  "</script>");
        Shown shown = show(kit, host);
        const auto leftOver = qScopeGuard([&] { endWhatIsLeft(host, shown); });
        WAIT_COMPARE(shown.page() ? shown.page()->title() : QString(), QStringLiteral("heard denied"),
                     Test::eventTimeoutMs);
        shown.end();
        WAIT_VERIFY(!shown.owner, Test::eventTimeoutMs);
    }
};

QTEST_MAIN(PageDialogsTest)
#include "PageDialogsTest.moc"
