#include <QDeadlineTimer>
#include <QDrag>
#include <QPointer>
#include <QPushButton>
#include <QShortcut>
#include <QThread>
#include <QVBoxLayout>
#include <QWebEnginePage>
#include <QWebEngineView>
#include <QtTest>

#include "Harness/EventTimeout.h"
#include "Harness/TestServer.h"
#include "Screens/Web/WebView.h"
#include "UI/URLOpener.h"

using namespace QM;
using QM::Screens::Web::WebView;

namespace {

int loopLevel() { return QThread::currentThread()->loopLevel(); }

// What the row's document holds, flush with the view's top left corner: a link, some words to
// select and drag, and a place to press. Its script tells the top page what the document heard.
const QByteArray content =
    "<a id=link href=/elsewhere style=\"display:block;height:80px;font-size:60px\">Drag me</a>"
    "<p style=\"margin:0;height:80px;font-size:40px\">Some words</p>"
    "<div id=probe style=\"height:80px\">Press here</div>"
    "<script>"
    "addEventListener('dragstart', function(e) { top.document.title = 'dragstart ' + e.defaultPrevented; });"
    "document.addEventListener('selectionchange', function() {"
    "  if (String(getSelection()).indexOf('words') >= 0) top.document.title = 'selected'; });"
    "document.addEventListener('pointerdown', function(e) {"
    "  if (e.target.id === 'probe') top.document.title = 'pressed'; });"
    "</script>";

QByteArray asScriptString(const QByteArray& html) {
    QByteArray quoted = html;
    quoted.replace("\\", "\\\\").replace("'", "\\'").replace("</", "<\\/");
    return "'" + quoted + "'";
}

QByteArray rowPage(const QString& document) {
    const QByteArray frame = "style=\"border:0;position:fixed;left:0;top:0;width:390px;height:300px\"";
    if (document == "plain") return content + "<script>document.title = 'ready';</script>";
    if (document == "srcdoc") {
        QByteArray escaped = content;
        escaped.replace("&", "&amp;").replace("\"", "&quot;");
        return "<iframe srcdoc=\"<body style=margin:0>" + escaped + "\" " + frame +
               " onload=\"document.title = 'ready'\"></iframe>";
    }
    // The document rewrites itself once loaded: that erases every listener it had.
    if (document == "rewritten")
        return "Loading<script>addEventListener('load', function() { setTimeout(function() {"
               "document.open(); document.write(" +
               asScriptString("<body style=margin:0>" + content + "<script>document.title = 'ready';</script>") +
               "); document.close(); }, 0); });</script>";
    // An about:blank frame the page writes: no script of the kit's runs in it.
    return "<iframe id=frame " + frame +
           "></iframe><script>var written = document.getElementById('frame').contentDocument;"
           "written.open(); written.write(" +
           asScriptString("<body style=margin:0>" + content) + "); written.close(); document.title = 'ready';</script>";
}

// Watches a view for the engine's drag: a QDrag made its child, then the drag's loop, deeper
// than the one the drag was made in. The row acts in that loop's first turn, as the merchant
// or the host may. The drag runs when its loop takes a second turn: the watch cancels it then,
// so a failing row never hangs, and says so.
class DragWatch : public QObject {
public:
    explicit DragWatch(std::function<void()> inTheDrag) : inTheDrag_(std::move(inTheDrag)) {}

    bool ran = false;
    QList<QPointer<QObject>> drags;

    bool over() const {
        return !drags.isEmpty() && std::all_of(drags.begin(), drags.end(), [](const auto& d) { return d.isNull(); });
    }

    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::ChildAdded) {
            QObject* child = static_cast<QChildEvent*>(event)->child();
            // A child is only a QObject while it is made: it is judged once the next turn runs.
            if (!child->isWidgetType()) check(child, loopLevel(), 1);
        }
        return false;
    }

private:
    void check(QPointer<QObject> child, int madeAt, int turn) {
        QMetaObject::invokeMethod(
            this,
            [this, child, madeAt, turn] {
                if (loopLevel() <= madeAt) {
                    if (turn == 1 && qobject_cast<QDrag*>(child.data())) drags << child;
                    return; // its loop is over, if it had one
                }
                if (turn == 1) {
                    if (!qobject_cast<QDrag*>(child.data())) return;
                    drags << child;
                    // Its input runs passes of events: the next check is posted after them, so
                    // that it runs in the loop's next turn.
                    inTheDrag_();
                    check(child, madeAt, 2);
                    return;
                }
                ran = true;
                QDrag::cancel();
            },
            Qt::QueuedConnection);
    }

    std::function<void()> inTheDrag_;
};

// The pointer through the window system: pressed at `from`, moved in steps by `by` each, and
// released.
void pointerDrag(QWindow* window, QPoint from, QPoint by) {
    QTest::mousePress(window, Qt::LeftButton, {}, from);
    for (int step = 1; step <= 12; ++step) QTest::mouseMove(window, from + by * step);
    QTest::mouseRelease(window, Qt::LeftButton, {}, from + by * 12);
}

// A wait for what the kit owes: a failing row ends when it is over, not at QTRY's retries.
template <typename Done>
bool waitFor(Done done) {
    return QTest::qWaitFor(done, Test::eventTimeoutMs);
}

// Input the page may not take yet (its first frame, or the end of a drag, still on its way to
// its renderer), given again until the page shows it took it.
template <typename Input, typename Done>
bool retry(Input input, Done done) {
    for (QDeadlineTimer deadline(Test::eventTimeoutMs); !done() && !deadline.hasExpired();) {
        input();
        (void)QTest::qWaitFor(done, 500);
    }
    return done();
}

} // namespace

class PageDragTest : public QObject {
    Q_OBJECT

private slots:
    void init() {
        UI::URLOpener::setHandler([](const QUrl&) { return true; });
    }
    void cleanup() { UI::URLOpener::setHandler({}); }

    // No drag runs out of a kit page, whatever wrote its document: a page's own script can get
    // a drag past the kit's script, and then the engine's drag is ended before it takes any of
    // the merchant's input, even when the page's screen goes as it begins. The page's text is
    // still selected by the pointer, and the window takes the merchant's press afterwards.
    void noDragRunsOutOfAPage_data() {
        QTest::addColumn<QString>("document");
        QTest::addColumn<bool>("screenGoes");
        QTest::newRow("plain page") << "plain" << false;
        QTest::newRow("srcdoc frame") << "srcdoc" << false;
        QTest::newRow("page that rewrote itself") << "rewritten" << false;
        QTest::newRow("written about:blank frame") << "written" << false;
        QTest::newRow("page that rewrote itself, its screen going in the drag") << "rewritten" << true;
        QTest::newRow("written about:blank frame, its screen going in the drag") << "written" << true;
    }
    void noDragRunsOutOfAPage() {
        QFETCH(QString, document);
        QFETCH(bool, screenGoes);
        Test::TestServer server;
        server.route("GET", "/page", [document](const Test::TestServer::Request&) {
            Test::TestServer::Reply reply{200, "<!doctype html><html><body style=\"margin:0\">" + rowPage(document) +
                                                   "</body></html>"};
            reply.contentType = "text/html";
            return reply;
        });
        // The host's window: the kit's page over a button of the host's.
        QWidget host;
        host.resize(390, 460);
        auto* layout = new QVBoxLayout(&host);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(0);
        QPointer<QWidget> screen = new QWidget;
        screen->setFixedHeight(300);
        auto* screenLayout = new QVBoxLayout(screen);
        screenLayout->setContentsMargins(0, 0, 0, 0);
        auto* web = new WebView(server.url("/page"), screen);
        screenLayout->addWidget(web);
        layout->addWidget(screen);
        auto* button = new QPushButton(QStringLiteral("Host"));
        button->setFixedHeight(100);
        layout->addWidget(button);
        int hostPresses = 0;
        connect(button, &QPushButton::clicked, [&] { ++hostPresses; });
        // The host's own Quit.
        QShortcut quit(QKeySequence(Qt::CTRL | Qt::Key_Q), &host);
        quit.setContext(Qt::ApplicationShortcut);
        int quits = 0;
        connect(&quit, &QShortcut::activated, [&] { ++quits; });
        host.show();
        host.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&host));
        QWindow* window = host.windowHandle();
        const QPoint onTheButton = button->mapTo(&host, button->rect().center());

        QVERIFY(waitFor([&] { return web->webView() && web->webView()->focusProxy(); }));
        QPointer<QWebEngineView> view = web->webView();
        QPointer<QWebEnginePage> page = view->page();
        QVERIFY(waitFor([&] { return page->title() == QLatin1String("ready"); }));
        view->setFocus();
        const auto title = [&] { return page ? page->title() : QString(); };
        const auto pressed = [&] { return title() == QLatin1String("pressed"); };
        const auto pressThePage = [&] { QTest::mouseClick(window, Qt::LeftButton, {}, QPoint(40, 200)); };
        QVERIFY(retry(pressThePage, pressed));

        // In the drag: the merchant's Ctrl+Q and press on the host's button, and the host
        // deleting the page's screen.
        DragWatch watch([&] {
            QTest::keyClick(window, Qt::Key_Q, Qt::ControlModifier);
            QTest::mouseClick(window, Qt::LeftButton, {}, onTheButton);
            if (screenGoes) delete screen.data();
        });
        view->installEventFilter(&watch);
        // The page heard the drag start, and either refused it or the engine's drag is over.
        const auto dragDone = [&] {
            return !view || title() == QLatin1String("dragstart true") ||
                   (title() == QLatin1String("dragstart false") && watch.over());
        };

        // The link.
        pointerDrag(window, QPoint(40, 40), QPoint(10, 8));
        QVERIFY2(waitFor(dragDone), qPrintable(title()));
        QVERIFY2(!watch.ran, "a drag ran out of the link");
        if (view) {
            // The words: selected, then dragged.
            QVERIFY(retry([&] { pointerDrag(window, QPoint(2, 120), QPoint(25, 0)); },
                          [&] { return title() == QLatin1String("selected"); }));
            watch.drags.clear();
            pointerDrag(window, QPoint(100, 120), QPoint(10, 8));
            QVERIFY2(waitFor(dragDone), qPrintable(title()));
            QVERIFY2(!watch.ran, "a drag ran out of the selected words");
        }

        if (screenGoes) {
            QVERIFY(!watch.drags.isEmpty());
            QVERIFY(!view);
        } else {
            view->removeEventFilter(&watch);
            // The page takes a press afterwards.
            QVERIFY(retry(pressThePage, pressed));
        }
        // What the merchant did in the drag reached nothing; the host's window takes it now.
        QCOMPARE(quits, 0);
        QCOMPARE(hostPresses, 0);
        QTest::mouseClick(window, Qt::LeftButton, {}, onTheButton);
        QVERIFY(waitFor([&] { return hostPresses == 1; }));
        QTest::keyClick(window, Qt::Key_Q, Qt::ControlModifier);
        QVERIFY(waitFor([&] { return quits == 1; }));
    }
};

QTEST_MAIN(PageDragTest)
#include "PageDragTest.moc"
