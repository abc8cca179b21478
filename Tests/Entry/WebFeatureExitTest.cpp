#include <QProcess>
#include <QSignalSpy>
#include <QtTest>

#include "Architecture/WebFeature/WebFeatureFixture.h"
#include "Harness/EventTimeout.h"
#include "../Screens/WebFeature/WebTestSupport.h"

using namespace QM;
using namespace QM::WebTest;

// A host that quits or calls std::exit with a web feature alive, whose page keeps the engine busy
// (a dialog every 10 ms), ends as any process does: exit code 0 and no word from the engine of a
// page left on a released profile. Each row is a host process of its own (WebExitHost.cpp), as the end
// under test is the process's.
class WebFeatureExitTest : public QObject {
    Q_OBJECT
    Test::TestServer server_;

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
    }

    void aHostEndsWithTheFeatureAlive_data() {
        QTest::addColumn<QString>("entry");
        QTest::addColumn<QString>("form");
        QTest::addColumn<QString>("end");
        QTest::addColumn<QString>("widget");
        QTest::addColumn<QString>("loop");
        const QStringList entries{"paymentForm", "invoicing", "checkoutPages", "fullQuillmark"};
        const QStringList ends{"close", "stop", "none"};
        const auto row = [](const QString& entry, const QString& form, const QString& end, const QString& widget,
                            const QString& loop) {
            QTest::addRow("%s %s, %s, %s, %s", qPrintable(entry), qPrintable(form), qPrintable(end), qPrintable(widget),
                          qPrintable(loop))
                << entry << form << end << widget << loop;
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
    }
    void aHostEndsWithTheFeatureAlive() {
        QFETCH(QString, entry);
        QFETCH(QString, form);
        QFETCH(QString, end);
        QFETCH(QString, widget);
        QFETCH(QString, loop);
        QProcess host;
        host.setProcessChannelMode(QProcess::MergedChannels);
        // Freed memory is overwritten, so that an object used after the kit's end deleted it
        // crashes every time rather than now and then.
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("MALLOC_PERTURB_"), QStringLiteral("165"));
        host.setProcessEnvironment(environment);
        QSignalSpy finished(&host, &QProcess::finished);
        host.start(QStringLiteral(QM_WEB_EXIT_HOST),
                   {entry, form, end, widget, loop, server_.url(QStringLiteral("/ttp/v3")).toString()});
        QVERIFY(host.waitForStarted(Test::eventTimeoutMs));
        // The server answers on this loop while the host runs; a host that never ends fails.
        const bool ended = QTest::qWaitFor([&] { return finished.count() > 0; }, 3 * Test::eventTimeoutMs);
        if (!ended) {
            host.kill();
            host.waitForFinished();
        }
        const QString output = QString::fromUtf8(host.readAll());
        QVERIFY2(ended, qPrintable(output.right(3000)));
        const bool exits = loop.startsWith(QLatin1String("exit"));
        QVERIFY2(output.contains(QLatin1String(exits ? "host: std::exit" : "host: quitting")),
                 qPrintable(output.right(3000)));
        if (end == QLatin1String("close after the loop"))
            QVERIFY2(output.contains(QLatin1String("host: completed once after the loop")),
                     qPrintable(output.right(3000)));
        QVERIFY2(host.exitStatus() == QProcess::NormalExit && host.exitCode() == 0, qPrintable(output.right(3000)));
        for (const char* warning : {"still not deleted", "Expect troubles", "leaked on exit"})
            QVERIFY2(!output.contains(QLatin1String(warning)), qPrintable(output.right(3000)));
    }
};

QTEST_GUILESS_MAIN(WebFeatureExitTest)
#include "WebFeatureExitTest.moc"
