#include "Screens/Web/ConsolePage.h"

#include <QCoreApplication>
#include <QWebEngineScript>
#include <QWebEngineScriptCollection>

#include "Core/Log.h"
#include "Screens/Namespace.h"
#include "Screens/Web/PageTeardown.h"

namespace QM::Screens::Web {

namespace {

// The engine asks a page's "beforeunload" through a confirm of its own with this text.
QString unloadQuestion() {
    return QCoreApplication::translate(
        "QWebEnginePage", "Are you sure you want to leave this page? Changes that you made may not be saved.");
}

// A drag out of a page runs the engine's drag, a loop of its own that the view can be deleted
// under; no drag starts. The page's own listeners see it refused; its selection and its links
// work as before. A document the page rewrote, or a frame it wrote, runs none of this: the kit's
// view ends the drags out of those.
constexpr const char* noDragScript = R"JS(
window.addEventListener("dragstart", function(e) { e.preventDefault(); }, true);
)JS";

} // namespace

ConsolePage::ConsolePage(QObject* parent) : QWebEnginePage(parent) {
    refuseRequests();
    PageTeardown::watch(this);
}

ConsolePage::ConsolePage(QWebEngineProfile* profile, QObject* parent) : QWebEnginePage(profile, parent) {
    refuseRequests();
    PageTeardown::watch(this);
}

ConsolePage::~ConsolePage() { noteUnloggedDialogs(); }

void ConsolePage::refuseRequests() {
    QWebEngineScript noDrag;
    noDrag.setName(QStringLiteral("quillmarkNoDrag"));
    noDrag.setSourceCode(QString::fromLatin1(noDragScript));
    noDrag.setInjectionPoint(QWebEngineScript::DocumentCreation);
    noDrag.setWorldId(QWebEngineScript::ApplicationWorld);
    noDrag.setRunsOnSubFrames(true);
    scripts().insert(noDrag);
    // Left unanswered, a request stays pending for the page's life; answered no, the page hears so.
    connect(this, &QWebEnginePage::featurePermissionRequested, this, [this](const QUrl& origin, Feature feature) {
        setFeaturePermission(origin, feature, PermissionDeniedByUser);
    });
    // Each load starts a new count of the page's dialogs.
    connect(this, &QWebEnginePage::loadStarted, this, [this] { noteUnloggedDialogs(); });
}

QString ConsolePage::consoleLine(const QString& message) { return QStringLiteral("js: ") + Log::outside(message); }

void ConsolePage::printLine(const QString& line) const {
    if (lines_) lines_(line);
    else Log::print(line);
}

void ConsolePage::javaScriptConsoleMessage(JavaScriptConsoleMessageLevel, const QString& message, int, const QString&) {
    if (console_) console_(message);
    else Log::print(consoleLine(message));
}

void ConsolePage::javaScriptAlert(const QUrl&, const QString& message) {
    noteDialog(QStringLiteral("js alert: ") + Log::outside(message));
}

bool ConsolePage::javaScriptConfirm(const QUrl&, const QString& message) {
    // A page that asks to stay is left as a browser leaves it when it shows no dialog: the
    // merchant's reload or the page's own navigation goes on.
    if (message == unloadQuestion()) {
        noteDialog(QStringLiteral("js: the page asked to be kept open; it is left"));
        return true;
    }
    noteDialog(QStringLiteral("js confirm, answered no: ") + Log::outside(message));
    return false;
}

bool ConsolePage::javaScriptPrompt(const QUrl&, const QString& message, const QString&, QString*) {
    noteDialog(QStringLiteral("js prompt, cancelled: ") + Log::outside(message));
    return false;
}

QStringList ConsolePage::chooseFiles(FileSelectionMode, const QStringList&, const QStringList&) {
    noteDialog(QStringLiteral("js: the page asked for a file; none is chosen"));
    return {};
}

void ConsolePage::noteDialog(const QString& line) {
    ++dialogsThisLoad_;
    if (dialogsThisLoad_ <= dialogLinesPerLoad) printLine(line);
    else if (dialogsThisLoad_ == dialogLinesPerLoad + 1)
        printLine(QStringLiteral("js: the page keeps opening dialogs; the rest of this load's are answered unlogged"));
}

void ConsolePage::noteUnloggedDialogs() {
    if (dialogsThisLoad_ > dialogLinesPerLoad)
        printLine(QStringLiteral("js: %1 dialogs of the page were answered unlogged")
                      .arg(dialogsThisLoad_ - dialogLinesPerLoad));
    dialogsThisLoad_ = 0;
}

} // namespace QM::Screens::Web
