// The process-wide network session must be gone, its HTTP thread joined, before the
// application object is destroyed: a thread left running dispatches its events through
// an application mid-teardown and crashes the host at exit. Needs its own main, since the
// application's destruction is what is checked.
#include <cstdio>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QPointer>

#include <qcoro/qcorotask.h>

#include "Harness/EventTimeout.h"
#include "Harness/PrereleaseBuild.h"
#include "Harness/TestServer.h"
#include "Platform/Application/ApplicationExit.h"
#include "SupportContent/ContentSession.h"

using namespace QM;
using namespace QM::SupportContent;
using QM::SupportContent::ContentSession;
using QM::Test::TestServer;

namespace {

int failures = 0;

void check(bool condition, const char* what) {
    if (condition) return;
    ++failures;
    std::fprintf(stderr, "FAIL: %s\n", what);
}

// Awaits a download the way a screen does: started and left to finish on its own.
QCoro::Task<> awaitDownload(QUrl url, QString* outcome) {
    const ContentSession::Download download = co_await ContentSession::shared().get(url);
    *outcome = download.succeeded() ? QStringLiteral("answered") : QStringLiteral("failed");
}

} // namespace

int main(int argc, char** argv) {
    bool sessionGoneWithApplication = false;
    QList<int> releaseOrder;
    QString slowOutcome;
    {
        QCoreApplication application(argc, argv);
        // The server is plain http, which only a prerelease build fetches content from.
        QM::Test::detectPrereleaseBuild();
        TestServer server;
        server.route("GET", "/page", [](const TestServer::Request&) { return TestServer::Reply(200, "hello"); });
        server.route("GET", "/slow", [](const TestServer::Request&) {
            TestServer::Reply reply(200, "late");
            reply.delayMs = 60'000;
            return reply;
        });

        // A real request, so the session's manager has started its HTTP thread.
        const ContentSession::Download download = QCoro::waitFor(ContentSession::shared().get(server.url("/page")));
        check(download.isHTTPSuccess() && download.body == "hello", "the session fetches the page");
        // A request still in flight when the application ends: what awaits it must finish.
        awaitDownload(server.url("/slow"), &slowOutcome);
        QElapsedTimer waited;
        waited.start();
        while (server.requestsTo("/slow").isEmpty() && waited.elapsed() < Test::eventTimeoutMs)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
        check(slowOutcome.isEmpty() && !server.requestsTo("/slow").isEmpty(), "the slow request is under way");

        QObject::connect(&ContentSession::shared(), &QObject::destroyed,
                         [&] { sessionGoneWithApplication = QCoreApplication::instance() != nullptr; });

        // Later registrations go first; one deleted by its owner beforehand is skipped.
        for (int i = 0; i < 3; ++i) {
            auto* object = new QObject();
            QObject::connect(object, &QObject::destroyed, [&releaseOrder, i] { releaseOrder.append(i); });
            releaseBeforeApplicationExit(object);
            if (i == 1) delete object;
        }
        check(releaseOrder == QList<int>{1}, "nothing is released while the application runs");
    }
    check(sessionGoneWithApplication, "the session is deleted while the application still stands");
    check(releaseOrder == (QList<int>{1, 2, 0}), "released last first, each once");
    check(slowOutcome == QStringLiteral("failed"), "a request in flight ends as failed for whoever awaits it");
    std::puts(failures ? "ContentSessionExitTest: failed" : "ContentSessionExitTest: passed");
    return failures ? 1 : 0;
}
