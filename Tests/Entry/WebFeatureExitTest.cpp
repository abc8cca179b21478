#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QSignalSpy>
#include <QtTest>

#include "Architecture/WebFeature/WebFeatureFixture.h"
#include "Harness/EventTimeout.h"
#include "../Screens/WebFeature/WebTestSupport.h"

using namespace QM;
using namespace QM::WebTest;

namespace {

// A support package of `pages` pages for every host but one, each with a poster that never comes.
QByteArray supportPackage(int pages) {
    QJsonArray list;
    for (int index = 0; index < pages; ++index)
        list.append(QJsonObject{{"id", QStringLiteral("p%1").arg(index)},
                                {"title", "A page"},
                                {"image_url", "posters/held.png"},
                                {"target", "-no.such.host@"}});
    const QJsonObject package{
        {"categories", QJsonArray{}},
        {"articles", QJsonArray{}},
        {"videos", QJsonArray{}},
        {"pages", list},
        {"page_sets", QJsonArray{}},
        {"settings", QJsonObject{{"minimum_durations", QJsonObject{{"ttp", 0}, {"invoicing", 0}}}}}};
    return QJsonDocument(package).toJson(QJsonDocument::Compact);
}

// One whose decoding takes long enough on the kit's thread for a host to exit while it runs.
QByteArray largeSupportPackage() { return supportPackage(20'000); }

} // namespace

// A host that quits or calls std::exit with a web feature alive, whose page keeps the engine busy
// (a dialog every 10 ms), ends as any process does: exit code 0 and no word from the engine of a
// page left on a released profile. Each row is a host process of its own (WebExitHost.cpp), as the end
// under test is the process's.
class WebFeatureExitTest : public QObject {
    Q_OBJECT
    Test::TestServer server_;
    // The loading moment's next page, and the download of the support asset, wait for an answer
    // that never comes.
    std::shared_ptr<Test::TestServer::Hold> never_ = std::make_shared<Test::TestServer::Hold>();
    // The decoding moment's support package, held until the host's page has loaded: each run's own.
    std::shared_ptr<Test::TestServer::Hold> package_;
    bool packageGiven_ = false;

private slots:
    void initTestCase() {
        const auto page = [this](const char* name) {
            return server_.url(QStringLiteral("/%1?qm-auth=PLACEHOLDER").arg(QLatin1String(name))).toString();
        };
        server_.route("POST", "/ttp/v3/login", [page](const Test::TestServer::Request&) {
            return Reply(200, WebFeatureTest::loginAnswer({{"paymentFormModuleUrl", page("busy")},
                                                           {"invoicingModuleUrl", page("busy")},
                                                           {"fullQuillMarkUrl", page("busy")},
                                                           {"checkoutPagesUrl", page("busy")}}));
        });
        servePage(server_, "/busy",
                  "<script>var n = 0;"
                  "setInterval(function() { alert('again ' + n); document.title = 'asked ' + (++n); }, 10);</script>");
        // Each moment's host logs in under a base of its own, whose answer names the moment's page.
        const QMap<QString, const char*> pages{{"colour", "picker"}, {"menu", "plain"},     {"loading", "onward"},
                                               {"decoding", "go"},   {"download", "plain"}, {"failing", "refused"}};
        // The failing moment's page is on a port nothing listens on: it fails to load.
        const QString refused = QStringLiteral("http://127.0.0.1:%1/refused").arg(Test::TestServer::closedPort());
        for (auto it = pages.cbegin(); it != pages.cend(); ++it) {
            const QString url = it.key() == QLatin1String("failing") ? refused : page(it.value());
            server_.route("POST", QStringLiteral("/%1/ttp/v3/login").arg(it.key()),
                          [url](const Test::TestServer::Request&) {
                              return Reply(200, WebFeatureTest::loginAnswer({{"paymentFormModuleUrl", url},
                                                                             {"invoicingModuleUrl", url},
                                                                             {"fullQuillMarkUrl", url},
                                                                             {"checkoutPagesUrl", url}}));
                          });
        }
        // Once pressed, the page opens its colour picker again and again.
        servePage(server_, "/picker",
                  "<input type=color id=colour style=display:none>"
                  "<div id=tap style=\"position:fixed;left:0;top:0;right:0;bottom:0\">Press</div><script>"
                  "var colour = document.getElementById('colour');"
                  "document.getElementById('tap').onpointerdown = function() {"
                  "if (document.title == 'input') return; document.title = 'input';"
                  "setInterval(function() { try { colour.showPicker(); } catch (e) {} }, 10); };</script>");
        servePage(
            server_, "/plain",
            "<p style=\"font-size:40px\">A page of text to press on.</p><script>document.title = 'ready';</script>");
        // Once loaded, the page goes on to one whose answer never comes.
        servePage(server_, "/onward",
                  "<p>Onward.</p><script>window.onload = function() {"
                  " setTimeout(function() { location.href = '/held'; }, 0); };</script>");
        // Once loaded, the page has the content server give the support package.
        servePage(server_, "/go",
                  "<p>Go.</p><script>window.onload = function() {"
                  " new Image().src = '/content/decoding/go'; };</script>");
        server_.route("GET", "/held", [this](const Test::TestServer::Request&) {
            Reply reply = html("never");
            reply.hold = never_;
            return reply;
        });
        // The content server: a package that takes a while to decode, and one whose asset never comes.
        server_.route("GET", "/content/decoding/support.json",
                      [this, package = largeSupportPackage()](const Test::TestServer::Request&) {
                          Reply reply = Reply::json(package);
                          if (!packageGiven_) reply.hold = package_;
                          return reply;
                      });
        server_.route("GET", "/content/decoding/go", [this](const Test::TestServer::Request&) {
            packageGiven_ = true;
            package_->release();
            return Reply(204);
        });
        server_.route("GET", "/content/download/support.json",
                      [](const Test::TestServer::Request&) { return Reply::json(supportPackage(1)); });
        server_.route("GET", "/content/download/posters/*", [this](const Test::TestServer::Request&) {
            Reply reply(200, "not a picture");
            reply.contentType = "image/png";
            reply.hold = never_;
            return reply;
        });
    }

    void aHostEndsWithTheFeatureAlive_data() {
        QTest::addColumn<QString>("entry");
        QTest::addColumn<QString>("form");
        QTest::addColumn<QString>("end");
        QTest::addColumn<QString>("widget");
        QTest::addColumn<QString>("loop");
        QTest::addColumn<QString>("moment");
        const QStringList entries{"paymentForm", "invoicing", "checkoutPages", "fullQuillmark"};
        const QStringList ends{"close", "stop", "none"};
        // A row is one host run, whose time its own bounds set: a moment that falls differently from
        // run to run is a row per run.
        const auto row = [](const QString& entry, const QString& form, const QString& end, const QString& widget,
                            const QString& loop, const QString& moment = QStringLiteral("busy"), int runs = 1) {
            for (int run = 1; run <= runs; ++run) {
                const QString name =
                    QStringLiteral("%1 %2, %3, %4, %5, %6").arg(entry, form, end, widget, loop, moment);
                QTest::newRow(qPrintable(runs == 1 ? name : name + QStringLiteral(", run %1").arg(run)))
                    << entry << form << end << widget << loop << moment;
            }
        };
        // Every entry and end, the widget never deleted, as a host that quits with the feature open.
        for (const QString& entry : entries)
            for (const QString& end : ends) row(entry, "made", end, "kept", "exec");
        // A host that deletes the widget once its loop has returned, after the kit's pages went.
        for (qsizetype index = 0; index < entries.size(); ++index)
            row(entries[index], "made", ends[index % ends.size()], "deleted", "exec");
        // A host whose main returns without running the application's loop: the application's end
        // alone ends the pages.
        row("invoicing", "made", "none", "kept", "none");
        row("checkoutPages", "made", "close", "kept", "none");
        // A host that calls std::exit, which runs neither the loop's return nor the application's
        // end: from a timer with every entry up, made or started; from its completion; from a
        // dialog it opens there, a loop of its own.
        for (const QString& entry : entries)
            for (const char* form : {"made", "started"}) row(entry, form, "none", "kept", "exit");
        row("paymentForm", "made", "close", "kept", "exit in completion");
        row("invoicing", "started", "close", "kept", "exit in completion");
        row("checkoutPages", "made", "close", "kept", "exit in dialog");
        row("fullQuillmark", "started", "close", "kept", "exit in dialog");
        // A made feature closed after the loop has returned still tells the host, once.
        row("paymentForm", "made", "close after the loop", "kept", "exec");
        row("fullQuillmark", "made", "close after the loop", "deleted", "exec");
        // std::exit at a moment of the kit's work: a picker the kit refuses or the engine's context
        // menu up, on every entry, made or started; a page's load in flight; the support package
        // decoding on the kit's thread; a support download waiting for its answer. Each comes once
        // the page has loaded: before that the engine's own start-up may crash an exiting process,
        // kit or no kit. Where the moment falls in the work under way varies from run to run: those
        // rows run many times.
        for (const char* moment : {"colour", "menu"})
            for (const QString& entry : entries)
                for (const char* form : {"made", "started"}) row(entry, form, "none", "kept", "exit", moment);
        for (const QString& entry : entries) row(entry, "made", "none", "kept", "exit", "loading");
        row("invoicing", "started", "none", "kept", "exit", "loading", 15);
        row("checkoutPages", "made", "none", "kept", "exit", "decoding", 15);
        row("paymentForm", "started", "none", "kept", "exit", "download", 15);
        // A page that really fails to load, the host told of it before its loop returns: made and
        // started.
        row("fullQuillmark", "made", "none", "kept", "exec", "failing");
        row("invoicing", "started", "none", "kept", "exec", "failing");
        // A host whose thread of its own calls std::exit while the application's thread waits for
        // it: the kit's objects are the application's thread's, and nothing of the kit's ends them.
        row("invoicing", "made", "none", "kept", "exit from a thread");
    }
    void aHostEndsWithTheFeatureAlive() {
        QFETCH(QString, entry);
        QFETCH(QString, form);
        QFETCH(QString, end);
        QFETCH(QString, widget);
        QFETCH(QString, loop);
        QFETCH(QString, moment);
        runHost(entry, form, end, widget, loop, moment);
    }

    // A row's time is its host's bound: a host that never ends is killed at it, and its row fails
    // with what it printed.
    void aHostThatHangsIsEndedAtItsBound() {
        const HostRun run = startHost({QStringLiteral("hang")}, 2000);
        QVERIFY2(!run.ended, qPrintable(run.output));
        QVERIFY2(run.output.contains(QLatin1String("host: hanging")), qPrintable(run.output));
        QCOMPARE(run.state, QProcess::NotRunning);
    }

private:
    struct HostRun {
        bool ended = false;
        QString output;
        QProcess::ExitStatus status = QProcess::CrashExit;
        int code = -1;
        QProcess::ProcessState state = QProcess::Running;
    };

    // Runs the host with `arguments` until it ends, or kills it after `boundMs`.
    HostRun startHost(const QStringList& arguments, int boundMs) {
        QProcess host;
        host.setProcessChannelMode(QProcess::MergedChannels);
        // Freed memory is overwritten, so that an object used after the kit's end deleted it
        // crashes every time rather than now and then.
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("MALLOC_PERTURB_"), QStringLiteral("165"));
        host.setProcessEnvironment(environment);
        QSignalSpy finished(&host, &QProcess::finished);
        host.start(QStringLiteral(QM_WEB_EXIT_HOST), arguments);
        HostRun run;
        if (!host.waitForStarted(Test::eventTimeoutMs)) {
            run.output = QStringLiteral("the host did not start: ") + host.errorString();
            return run;
        }
        // The server answers on this loop while the host runs.
        run.ended = QTest::qWaitFor([&] { return finished.count() > 0; }, boundMs);
        if (!run.ended) {
            host.kill();
            host.waitForFinished();
        }
        run.output = QString::fromUtf8(host.readAll());
        run.status = host.exitStatus();
        run.code = host.exitCode();
        run.state = host.state();
        return run;
    }

    void runHost(const QString& entry, const QString& form, const QString& end, const QString& widget,
                 const QString& loop, const QString& moment) {
        QStringList arguments{entry, form, end, widget, loop};
        if (moment == QLatin1String("busy")) {
            arguments << server_.url(QStringLiteral("/ttp/v3")).toString();
        } else {
            arguments << server_.url(QStringLiteral("/%1/ttp/v3").arg(moment)).toString() << moment
                      << server_.url(QStringLiteral("/content/%1/").arg(moment)).toString();
        }
        package_ = std::make_shared<Test::TestServer::Hold>();
        packageGiven_ = false;
        // A host that never ends fails its row.
        const HostRun run = startHost(arguments, 3 * Test::eventTimeoutMs);
        const QString& output = run.output;
        QVERIFY2(run.ended, qPrintable(output.right(3000)));
        const bool exits = loop.startsWith(QLatin1String("exit"));
        QVERIFY2(output.contains(QLatin1String(exits ? "host: std::exit" : "host: quitting")),
                 qPrintable(output.right(3000)));
        if (end == QLatin1String("close after the loop"))
            QVERIFY2(output.contains(QLatin1String("host: completed once after the loop")),
                     qPrintable(output.right(3000)));
        QVERIFY2(run.status == QProcess::NormalExit && run.code == 0, qPrintable(output.right(3000)));
        for (const char* warning : {"still not deleted", "Expect troubles", "leaked on exit"})
            QVERIFY2(!output.contains(QLatin1String(warning)), qPrintable(output.right(3000)));
        // The kit's end of its pages is an end, not a failure: the host hears of none, and no
        // failure is tracked; a page that really failed to load is told both ways.
        // Inside the process's end the kit calls none of the host's observers.
        if (exits)
            QVERIFY2(!output.mid(output.indexOf(QLatin1String("host: std::exit")))
                          .contains(QLatin1String("host: notification")),
                     qPrintable(output.right(3000)));
        const bool fails = moment == QLatin1String("failing");
        for (const char* told :
             {"host: notification co.quillmark.sdk.somethingWentWrong", "Analytics: [Tap To Pay] Something Went Wrong"})
            QVERIFY2(output.contains(QLatin1String(told)) == fails, qPrintable(output.right(3000)));
    }
};

QTEST_GUILESS_MAIN(WebFeatureExitTest)
#include "WebFeatureExitTest.moc"
