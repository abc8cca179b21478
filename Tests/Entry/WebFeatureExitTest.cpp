#include <QProcess>
#include <QSignalSpy>
#include <QtTest>

#include "Architecture/WebFeature/WebFeatureFixture.h"
#include "Harness/EventTimeout.h"
#include "../Screens/WebFeature/WebTestSupport.h"

using namespace QM;
using namespace QM::WebTest;

// A host that quits with a made web feature alive, whose page keeps the engine busy (a dialog
// every 10 ms), ends as any process does: exit code 0 and no word from the engine of a page left
// on a released profile. Each row is a host process of its own (WebExitHost.cpp), as the end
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

    void aHostQuitsWithTheFeatureAlive_data() {
        QTest::addColumn<QString>("entry");
        QTest::addColumn<QString>("end");
        QTest::addColumn<QString>("widget");
        QTest::addColumn<QString>("loop");
        const QStringList entries{"paymentForm", "invoicing", "checkoutPages", "fullQuillmark"};
        const QStringList ends{"close", "stop", "none"};
        // Every entry and end, the widget never deleted, as a host that quits with the feature open.
        for (const QString& entry : entries)
            for (const QString& end : ends)
                QTest::addRow("%s, %s, kept", qPrintable(entry), qPrintable(end)) << entry << end << "kept"
                                                                                  << "exec";
        // A host that deletes the widget once its loop has returned, after the kit's pages went.
        for (qsizetype index = 0; index < entries.size(); ++index)
            QTest::addRow("%s, %s, deleted after the loop", qPrintable(entries[index]),
                          qPrintable(ends[index % ends.size()]))
                << entries[index] << ends[index % ends.size()] << "deleted"
                << "exec";
        // A host whose main returns without running the application's loop: the application's end
        // alone ends the pages.
        QTest::newRow("invoicing, none, kept, no loop") << "invoicing"
                                                        << "none"
                                                        << "kept"
                                                        << "none";
        QTest::newRow("checkoutPages, close, kept, no loop") << "checkoutPages"
                                                             << "close"
                                                             << "kept"
                                                             << "none";
    }
    void aHostQuitsWithTheFeatureAlive() {
        QFETCH(QString, entry);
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
                   {entry, end, widget, loop, server_.url(QStringLiteral("/ttp/v3")).toString()});
        QVERIFY(host.waitForStarted(Test::eventTimeoutMs));
        // The server answers on this loop while the host runs; a host that never ends fails.
        const bool ended = QTest::qWaitFor([&] { return finished.count() > 0; }, 3 * Test::eventTimeoutMs);
        if (!ended) {
            host.kill();
            host.waitForFinished();
        }
        const QString output = QString::fromUtf8(host.readAll());
        QVERIFY2(ended, qPrintable(output.right(3000)));
        QVERIFY2(output.contains(QLatin1String("host: quitting")), qPrintable(output.right(3000)));
        QVERIFY2(host.exitStatus() == QProcess::NormalExit && host.exitCode() == 0, qPrintable(output.right(3000)));
        for (const char* warning : {"still not deleted", "Expect troubles", "leaked on exit"})
            QVERIFY2(!output.contains(QLatin1String(warning)), qPrintable(output.right(3000)));
    }
};

QTEST_GUILESS_MAIN(WebFeatureExitTest)
#include "WebFeatureExitTest.moc"
