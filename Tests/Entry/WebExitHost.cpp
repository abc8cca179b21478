// A host app that ends with a made or started web feature alive, its page keeping the engine busy.
//
//     WebExitHost <entry> <form> <end> <widget> <loop> <api base URL> [<moment> <content base URL>]
//     WebExitHost hang      (prints "host: hanging" and never ends)
//
// entry:  paymentForm | invoicing | checkoutPages | fullQuillmark
// form:   made (the host shows the widget in a window of its own) | started (over the host's window)
// end:    close (the merchant presses the flow's Close; the host keeps a made widget)
//         | stop (the host calls QM::stop(), which leaves made widgets) | none
//         | close after the loop (Close pressed, twice, once the application's loop has returned)
// widget: kept (never deleted) | deleted (deleted once the application's loop has returned)
// loop:   exec (the application's loop returns, as a host's main does) | none (main returns
//         without it ever running the application's own loop) | exit (std::exit(0) from a host
//         timer as the loop runs) | exit in completion (the completion calls std::exit(0)) | exit
//         in dialog (the completion opens a dialog, in whose loop a timer calls std::exit(0))
//         | exit from a thread (a thread of the host's calls std::exit(0) while the application's
//         thread waits for it in a slot)
// moment: busy (the page opens a dialog every 10 ms; the default) | colour (the page opens its
//         colour picker again and again once pressed: std::exit(0) from the host's application-wide
//         event filter as a picker the kit refuses shows) | menu (std::exit(0) from a host timer
//         with the engine's context menu open, after one was opened and closed) | loading (as the
//         page's next load starts once its first has finished, its answer held back) | decoding
//         (as the support package decodes, which the content server gives once the page has
//         loaded) | download (while a support asset's download waits for its answer) | failing
//         (once the host was told that the page failed to load: its address is a closed port);
//         each but busy with end none, and loop exit (failing: exec)
//
// Every end comes once the feature's page has finished a load (the failing moment's: once told):
// the web engine's own start-up can crash a process that calls std::exit before that.
//
// Prints "host: quitting" once the end is done and the page still asks, "host: std::exit" as it
// calls it, and "host: notification <name>" for every notification the kit posts, as a host's
// observer of them all sees it; any other way out is a failure with a line saying why.
#include <cstdio>
#include <cstring>

#include <unistd.h>

#include <QApplication>
#include <QColorDialog>
#include <QDialog>
#include <QMenu>
#include <QNetworkReply>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QThreadPool>
#include <QTimer>
#include <QWebEngineLoadingInfo>
#include <QWebEnginePage>
#include <QWebEngineView>

#include <thread>

#include <Quillmark/Notifications.h>
#include <Quillmark/QM.h>

#include "Core/Setting.h"
#include "Core/WorkPool.h"
#include "Harness/EventTimeout.h"
#include "Harness/PrereleaseBuild.h"
#include "Harness/TestServer.h"
#include "Screens/WebFeature/WebFeatureFlowController.h"
#include "Screens/WebFeature/WebViewController.h"
#include "SupportContent/ContentSession.h"
#include "UI/TopViewController.h"

using namespace QM;

namespace {

using Make = QWidget* (*)(const QString&, const LoginCredential&, const Configuration&, Completion);
using Start = void (*)(const QString&, const LoginCredential&, const Configuration&, Completion);

struct Entry {
    Make make = nullptr;
    Start start = nullptr;
};

Entry entry(const QString& name) {
    if (name == QLatin1String("paymentForm")) return {&QM::makePaymentFormViewController, &QM::startPaymentForm};
    if (name == QLatin1String("invoicing")) return {&QM::makeInvoicingViewController, &QM::startInvoicing};
    if (name == QLatin1String("checkoutPages")) return {&QM::makeCheckoutPagesViewController, &QM::startCheckoutPages};
    if (name == QLatin1String("fullQuillmark")) return {&QM::makeFullQuillmarkViewController, &QM::startFullQuillmark};
    return {};
}

void say(const char* line) {
    std::printf("host: %s\n", line);
    std::fflush(stdout);
}

int fail(const char* why) {
    say(why);
    return 2;
}

[[noreturn]] void exitNow() {
    say("std::exit");
    std::exit(0);
}

QWebEnginePage* featurePage(QWidget* widget) {
    auto* flow = qobject_cast<Screens::WebFeatureFlowController*>(widget);
    for (auto* screen : flow ? flow->findChildren<Screens::WebViewController*>() : QList<Screens::WebViewController*>{})
        if (screen->page()) return screen->page();
    return nullptr;
}

QWebEngineView* featureView(QWidget* widget) {
    QWebEnginePage* page = featurePage(widget);
    return page ? QWebEngineView::forPage(page) : nullptr;
}

// Calls std::exit(0) from the host's application-wide event filter as a colour picker shows.
class ExitAsAPickerShows : public QObject {
protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Show && qobject_cast<QColorDialog*>(watched)) exitNow();
        return false;
    }
};

// Whether a support asset's download waits for its answer.
bool downloadRuns() {
    for (auto* reply : SupportContent::ContentSession::shared().findChildren<QNetworkReply*>())
        if (!reply->isFinished() && reply->url().path().endsWith(QLatin1String("held.png"))) return true;
    return false;
}

// What the feature's page has loaded, watched from the moment the page is made. The web engine's
// own start-up can crash a process that calls std::exit before its first page has loaded, with or
// without the kit, so the host ends no earlier than that.
struct Loads {
    QPointer<QWebEnginePage> page;
    bool finished = false;
    QString started; // the path of the last load that started

    void watch(QWebEnginePage* made) {
        if (!made || made == page) return;
        page = made;
        QObject::connect(made, &QWebEnginePage::loadingChanged, made, [this](const QWebEngineLoadingInfo& info) {
            if (info.status() == QWebEngineLoadingInfo::LoadStartedStatus) started = info.url().path();
            if (info.status() == QWebEngineLoadingInfo::LoadSucceededStatus) finished = true;
        });
    }
};

// How many dialogs the page has opened: its title counts them.
int asked(QWebEnginePage* page) {
    const QString title = page ? page->title() : QString();
    return title.startsWith(QLatin1String("asked ")) ? title.mid(6).toInt() : 0;
}

} // namespace

int main(int argc, char* argv[]) {
    // A host that never ends, for the bound of a row's run.
    if (argc == 2 && std::strcmp(argv[1], "hang") == 0) {
        say("hanging");
        for (;;) ::pause();
    }
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 7 && args.size() != 9)
        return fail("usage: <entry> <form> <end> <widget> <loop> <api base URL> [<moment> <content base URL>]");
    const Entry chosen = entry(args[1]);
    const bool started = args[2] == QLatin1String("started");
    const QString end = args[3];
    const bool deleted = args[4] == QLatin1String("deleted");
    const QString loop = args[5];
    const QString moment = args.size() == 9 ? args[7] : QStringLiteral("busy");
    if (!chosen.make) return fail("no such entry");

    Test::detectPrereleaseBuild();
    Setting::setOverride(QStringLiteral("api_base_url"), args[6]);
    Setting::setOverride(QStringLiteral("SUPPORT_CONTENT_BASE_URL"),
                         args.size() == 9 ? args[8]
                                          : QStringLiteral("http://127.0.0.1:%1/").arg(Test::TestServer::closedPort()));
    // A host that hears every notification, as the public API gives them.
    int wentWrong = 0;
    const auto observing = Notifications::observe(QString(), [&wentWrong](const QString& name, const QVariantMap&) {
        if (name == Notifications::somethingWentWrong()) ++wentWrong;
        std::printf("host: notification %s\n", qPrintable(name));
        std::fflush(stdout);
    });
    Configuration configuration;
    configuration.mode = Mode::prerelease(Mode::PrereleaseEnvironment::development);
    // The host's own window, over which a started feature shows.
    QWidget window;
    window.resize(390, 760);
    window.show();
    int completed = 0;
    const Completion completion = [&completed, &window, loop](DismissalReason) {
        ++completed;
        if (loop == QLatin1String("exit in completion")) exitNow();
        if (loop == QLatin1String("exit in dialog")) {
            QDialog dialog(&window);
            QTimer::singleShot(0, &dialog, &exitNow);
            dialog.exec();
        }
    };
    QPointer<QWidget> widget;
    if (started) {
        chosen.start(QStringLiteral("SUB-KEY"), LoginCredential{QStringLiteral("host-credential")}, configuration,
                     completion);
        auto* top = UI::topViewController();
        widget = top ? top->presentedViewController() : nullptr;
        if (!widget) return fail("nothing was presented");
    } else {
        // A window of its own, as a host shows the widget it was given.
        widget = chosen.make(QStringLiteral("SUB-KEY"), LoginCredential{QStringLiteral("host-credential")},
                             configuration, completion);
        widget->resize(390, 760);
        widget->show();
    }
    const auto pressClose = [&] {
        if (auto* flow = qobject_cast<Screens::WebFeatureFlowController*>(widget.data()))
            QTest::mouseClick(flow->closeButton(), Qt::LeftButton);
    };

    // Watched as soon as it is made, so that no load of its goes unseen.
    Loads loads;
    const auto pageLoaded = [&] {
        loads.watch(featurePage(widget));
        return loads.finished;
    };
    if (!QTest::qWaitFor(
            [&] {
                loads.watch(featurePage(widget));
                return loads.page != nullptr;
            },
            Test::eventTimeoutMs))
        return fail("no page was made");

    if (moment != QLatin1String("busy")) {
        // Every moment but the failed load's comes once the page has loaded.
        if (moment != QLatin1String("failing") && !QTest::qWaitFor(pageLoaded, Test::eventTimeoutMs))
            return fail("the page never loaded");
        if (moment == QLatin1String("colour")) {
            ExitAsAPickerShows filter;
            app.installEventFilter(&filter);
            // The merchant's press on the page starts its pickers; until the page has loaded a
            // press does nothing, so it is pressed again until the page says it was.
            const auto pressed = [&] { return featurePage(widget)->title() == QLatin1String("input"); };
            for (int press = 0; press < 50 && !pressed(); ++press) {
                if (QWebEngineView* view = featureView(widget); view && view->focusProxy())
                    QTest::mouseClick(view->focusProxy(), Qt::LeftButton, {}, QPoint(100, 100));
                (void)QTest::qWaitFor(pressed, 200);
            }
            if (!pressed()) return fail("the page never took a press");
            // The filter ends the process as the next picker shows.
            (void)QTest::qWaitFor([] { return false; }, Test::eventTimeoutMs);
            return fail("no picker showed");
        }
        if (moment == QLatin1String("menu")) {
            // The merchant's right press; until the page has loaded it opens nothing, so it is
            // pressed again, once a menu had its time to show.
            const auto openMenu = [&]() -> QMenu* {
                QMenu* menu = nullptr;
                const auto opened = [&] {
                    QWebEngineView* view = featureView(widget);
                    for (auto* shown : view ? view->findChildren<QMenu*>() : QList<QMenu*>{})
                        if (shown->isVisible()) menu = shown;
                    return menu != nullptr;
                };
                for (int press = 0; press < 20 && !opened(); ++press) {
                    if (QWebEngineView* view = featureView(widget); view && view->focusProxy())
                        QTest::mouseClick(view->focusProxy(), Qt::RightButton, {}, QPoint(100, 100));
                    (void)QTest::qWaitFor(opened, 1000);
                }
                return menu;
            };
            if (!QTest::qWaitFor([&] { return featurePage(widget)->title() == QLatin1String("ready"); },
                                 Test::eventTimeoutMs))
                return fail("the page never loaded");
            QPointer<QMenu> first = openMenu();
            if (!first) return fail("no context menu opened");
            first->close();
            if (!QTest::qWaitFor([&] { return !first; }, Test::eventTimeoutMs)) return fail("the first menu stayed");
            if (!openMenu()) return fail("no context menu opened again");
        } else if (moment == QLatin1String("loading")) {
            // The page goes on to the next once loaded, whose answer never comes.
            if (!QTest::qWaitFor([&] { return loads.started == QLatin1String("/held"); }, Test::eventTimeoutMs))
                return fail("the page never started its next load");
        } else if (moment == QLatin1String("failing")) {
            if (!QTest::qWaitFor([&] { return wentWrong > 0; }, Test::eventTimeoutMs))
                return fail("the failed load was never told");
        } else if (moment == QLatin1String("decoding")) {
            if (!QTest::qWaitFor([] { return Core::WorkPool::shared().activeThreadCount() > 0; }, Test::eventTimeoutMs))
                return fail("no support package was decoded");
        } else if (moment == QLatin1String("download")) {
            if (!QTest::qWaitFor(&downloadRuns, Test::eventTimeoutMs)) return fail("no support asset was downloaded");
        } else {
            return fail("no such moment");
        }
        say("quitting");
        if (loop == QLatin1String("exec")) {
            QTimer::singleShot(0, &app, &QCoreApplication::quit);
            return QApplication::exec() == 0 ? 0 : fail("the application's loop failed");
        }
        QTimer::singleShot(0, &app, &exitNow);
        QApplication::exec();
        return fail("the loop returned after std::exit");
    }

    constexpr int busy = 20; // dialogs the page has opened before the host ends the flow, and after
    if (!QTest::qWaitFor([&] { return pageLoaded() && asked(featurePage(widget)) >= busy; }, Test::eventTimeoutMs))
        return fail("the page never kept the engine busy");
    if (end == QLatin1String("close")) {
        pressClose();
        if (!QTest::qWaitFor([&] { return completed > 0; }, Test::eventTimeoutMs)) return fail("Close never completed");
    } else if (end == QLatin1String("stop")) {
        QM::stop();
    }
    // The page goes on asking after the end, when it is still there.
    const int before = asked(featurePage(widget));
    if (!QTest::qWaitFor([&] { return !featurePage(widget) || asked(featurePage(widget)) >= before + busy; },
                         Test::eventTimeoutMs))
        return fail("the page stopped asking");
    if (!featurePage(widget)) return fail("the page went before the host quit");

    say("quitting");
    if (loop == QLatin1String("exit")) {
        QTimer::singleShot(0, &app, &exitNow);
        QApplication::exec();
        return fail("the loop returned after std::exit");
    }
    if (loop == QLatin1String("exit from a thread")) {
        // The application's thread waits in a slot of the host's for its thread, which ends the process.
        QTimer::singleShot(0, &app, [] { std::thread([] { exitNow(); }).join(); });
        QApplication::exec();
        return fail("the loop returned after std::exit");
    }
    if (loop == QLatin1String("exec")) {
        QTimer::singleShot(0, &app, &QCoreApplication::quit);
        if (QApplication::exec() != 0) return fail("the application's loop failed");
    } else if (loop != QLatin1String("none")) {
        return fail("the completion never ended the process");
    }
    // Close still closes the feature, its pages gone: the host hears of it once.
    if (end == QLatin1String("close after the loop")) {
        pressClose();
        if (!QTest::qWaitFor([&] { return completed > 0; }, Test::eventTimeoutMs))
            return fail("Close after the loop never completed");
        pressClose();
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
        if (completed != 1) return fail("Close after the loop completed twice");
        say("completed once after the loop");
    }
    if (deleted) delete widget.data();
    return 0;
}
