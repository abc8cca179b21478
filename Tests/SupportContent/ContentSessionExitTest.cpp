// The process-wide network session must be gone, its HTTP thread joined, before the
// application object is destroyed: a thread left running dispatches its events through
// an application mid-teardown and crashes the host at exit. Needs its own main, since the
// application's destruction is what is checked.
#include <cstdio>

#include <QCoreApplication>
#include <QPointer>

#include <qcoro/qcorotask.h>

#include "Harness/TestServer.h"
#include "Platform/Application/ApplicationExit.h"
#include "SupportContent/ContentSession.h"

using namespace QM;
using QM::Support::ContentSession;
using QM::Test::TestServer;

namespace {

int failures = 0;

void check(bool condition, const char* what) {
    if (condition) return;
    ++failures;
    std::fprintf(stderr, "FAIL: %s\n", what);
}

} // namespace

int main(int argc, char** argv) {
    bool sessionGoneWithApplication = false;
    QList<int> releaseOrder;
    {
        QCoreApplication application(argc, argv);
        TestServer server;
        server.route("GET", "/page", [](const TestServer::Request&) { return TestServer::Reply(200, "hello"); });

        // A real request, so the session's manager has started its HTTP thread.
        const ContentSession::Download download = QCoro::waitFor(ContentSession::shared().get(server.url("/page")));
        check(download.isHTTPSuccess() && download.body == "hello", "the session fetches the page");
        QObject::connect(&ContentSession::shared(), &QObject::destroyed, [&] {
            sessionGoneWithApplication = QCoreApplication::instance() != nullptr;
        });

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
    std::puts(failures ? "ContentSessionExitTest: failed" : "ContentSessionExitTest: passed");
    return failures ? 1 : 0;
}
