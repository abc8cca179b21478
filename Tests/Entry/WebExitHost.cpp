// A host app that quits with a made web feature alive, its page keeping the engine busy.
//
//     WebExitHost <entry> <end> <widget> <loop> <api base URL>
//
// entry:  paymentForm | invoicing | checkoutPages | fullQuillmark (the make entry it calls)
// end:    close (the merchant presses the flow's Close; the host keeps the widget)
//         | stop (the host calls QM::stop(), which leaves made widgets) | none
// widget: kept (never deleted) | deleted (deleted once the application's loop has returned)
// loop:   exec (the application's loop returns, as a host's main does) | none (main returns
//         without it ever running the application's own loop)
//
// Prints "host: quitting" once the end is done and the page still asks; any other way out is a
// failure with a line saying why.
#include <cstdio>

#include <QApplication>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QWebEnginePage>

#include <Quillmark/QM.h>

#include "Core/Setting.h"
#include "Harness/EventTimeout.h"
#include "Harness/PrereleaseBuild.h"
#include "Harness/TestServer.h"
#include "Screens/WebFeature/WebFeatureFlowController.h"
#include "Screens/WebFeature/WebViewController.h"

using namespace QM;

namespace {

using Make = QWidget* (*)(const QString&, const LoginCredential&, const Configuration&, Completion);

Make entry(const QString& name) {
    if (name == QLatin1String("paymentForm")) return &QM::makePaymentFormViewController;
    if (name == QLatin1String("invoicing")) return &QM::makeInvoicingViewController;
    if (name == QLatin1String("checkoutPages")) return &QM::makeCheckoutPagesViewController;
    if (name == QLatin1String("fullQuillmark")) return &QM::makeFullQuillmarkViewController;
    return nullptr;
}

int fail(const char* why) {
    std::printf("host: %s\n", why);
    std::fflush(stdout);
    return 2;
}

QWebEnginePage* featurePage(QWidget* widget) {
    auto* flow = qobject_cast<Screens::WebFeatureFlowController*>(widget);
    for (auto* screen : flow ? flow->findChildren<Screens::WebViewController*>() : QList<Screens::WebViewController*>{})
        if (screen->page()) return screen->page();
    return nullptr;
}

// How many dialogs the page has opened: its title counts them.
int asked(QWebEnginePage* page) {
    const QString title = page ? page->title() : QString();
    return title.startsWith(QLatin1String("asked ")) ? title.mid(6).toInt() : 0;
}

} // namespace

int main(int argc, char* argv[]) {
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 6) return fail("usage: <entry> <end> <widget> <loop> <api base URL>");
    const Make make = entry(args[1]);
    const QString end = args[2];
    const bool deleted = args[3] == QLatin1String("deleted");
    const bool exec = args[4] == QLatin1String("exec");
    if (!make) return fail("no such entry");

    Test::detectPrereleaseBuild();
    Setting::setOverride(QStringLiteral("api_base_url"), args[5]);
    Setting::setOverride(QStringLiteral("SUPPORT_CONTENT_BASE_URL"),
                         QStringLiteral("http://127.0.0.1:%1/").arg(Test::TestServer::closedPort()));
    Configuration configuration;
    configuration.mode = Mode::prerelease(Mode::PrereleaseEnvironment::development);
    bool completed = false;
    // A window of its own, as a host shows the widget it was given.
    QPointer<QWidget> widget = make(QStringLiteral("SUB-KEY"), LoginCredential{QStringLiteral("host-credential")},
                                    configuration, [&completed](DismissalReason) { completed = true; });
    widget->resize(390, 760);
    widget->show();

    constexpr int busy = 20; // dialogs the page has opened before the host ends the flow, and after
    if (!QTest::qWaitFor([&] { return asked(featurePage(widget)) >= busy; }, Test::eventTimeoutMs))
        return fail("the page never kept the engine busy");
    if (end == QLatin1String("close")) {
        auto* flow = qobject_cast<Screens::WebFeatureFlowController*>(widget.data());
        QTest::mouseClick(flow->closeButton(), Qt::LeftButton);
        if (!QTest::qWaitFor([&] { return completed; }, Test::eventTimeoutMs)) return fail("Close never completed");
    } else if (end == QLatin1String("stop")) {
        QM::stop();
    }
    // The page goes on asking after the end, when it is still there.
    const int before = asked(featurePage(widget));
    if (!QTest::qWaitFor([&] { return !featurePage(widget) || asked(featurePage(widget)) >= before + busy; },
                         Test::eventTimeoutMs))
        return fail("the page stopped asking");
    if (!featurePage(widget)) return fail("the page went before the host quit");

    std::printf("host: quitting\n");
    std::fflush(stdout);
    if (exec) {
        QTimer::singleShot(0, &app, &QCoreApplication::quit);
        if (QApplication::exec() != 0) return fail("the application's loop failed");
    }
    if (deleted) delete widget.data();
    return 0;
}
