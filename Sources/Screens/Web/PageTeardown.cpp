#include "Screens/Web/PageTeardown.h"

#include <QCoreApplication>
#include <QList>
#include <QPointer>
#include <QThread>
#include <QWebEnginePage>
#include <QWebEngineView>

#include <vector>

#include "Platform/Application/ApplicationExit.h"
#include "Screens/Namespace.h"

namespace QM::Screens::Web {

namespace {

// Never destroyed: a process that another thread ends destroys the static objects on that
// thread, where a profile of the application's thread let go of here would go under its pages.
QList<QPointer<QWebEnginePage>>& watched() {
    static auto* pages = new QList<QPointer<QWebEnginePage>>;
    return *pages;
}

std::vector<std::shared_ptr<QObject>>& kept() {
    static auto* objects = new std::vector<std::shared_ptr<QObject>>;
    return *objects;
}

void endWatched() {
    QList<QPointer<QWebEnginePage>> pages;
    pages.swap(watched());
    // Last made first: a later page may belong to an earlier one's screen.
    for (auto it = pages.rbegin(); it != pages.rend(); ++it) {
        const QPointer<QWebEnginePage> page = *it;
        // A page of another thread is that thread's to delete.
        if (!page || page->thread() != QThread::currentThread()) continue;
        // The view may own the page (the support view's does), so the pointer is read again.
        delete QWebEngineView::forPage(page);
        delete page.data();
    }
    std::vector<std::shared_ptr<QObject>> objects;
    objects.swap(kept());
    while (!objects.empty()) objects.pop_back();
}

// Post routines run last added first. The engine adds its own as its first profile is made,
// before any page, and its scene graph as it makes its first view's render widget, after the
// page: this one is added again after each, so that it runs first.
void addFirstRoutine() {
    qRemovePostRoutine(endWatched);
    qAddPostRoutine(endWatched);
}

// std::exit runs neither the loop's return nor the application's destructor: the pages end
// first thing in the process's end, while Qt and the engine still stand whole. The process ends
// right after, so no loop it leaves running under the pages comes back to them.
void endBeforeExitHandlers() { Platform::runAtProcessEnd(&endWatched); }

// Once the loop has returned no loop runs inside the kit's widgets, and the application still
// stands whole: the place to end them.
void endAsTheLoopReturns(QCoreApplication* application) {
    addFirstRoutine();
    endBeforeExitHandlers();
    static QPointer<QCoreApplication> connected;
    if (connected != application) {
        connected = application;
        QObject::connect(application, &QCoreApplication::aboutToQuit, application, &endWatched);
    }
}

} // namespace

void PageTeardown::stayFirstAtApplicationEnd() {
    // On the next turn: the engine's widget is still being made as it is added to the view.
    QMetaObject::invokeMethod(QCoreApplication::instance(), &addFirstRoutine, Qt::QueuedConnection);
}

void PageTeardown::watch(QWebEnginePage* page) {
    auto* application = QCoreApplication::instance();
    if (!page || !application) return;
    watched().removeIf([](const QPointer<QWebEnginePage>& alive) { return !alive; });
    watched().append(page);
    endAsTheLoopReturns(application);
}

void PageTeardown::keepUntilPagesEnd(std::shared_ptr<QObject> object) {
    auto* application = QCoreApplication::instance();
    if (!object || !application) return;
    kept().push_back(std::move(object));
    endAsTheLoopReturns(application);
}

} // namespace QM::Screens::Web
