#pragma once

#include <functional>

#include <QWebEnginePage>

#include "Screens/Namespace.h"

namespace QM::Screens::Web {

// The kit's web page: every page the kit makes is one, so that no console line of a page reaches
// the engine's own logging, which writes it as it stands (line feeds, terminal escapes, bidi
// controls and all) and names the script's full address. A line goes to the console through
// the kit's log, quoted, escaped and cut, unless the page's owner takes it.
//
// It opens no window of the engine's either. The engine's own dialogs run a loop of their own
// that the view can be deleted under, hold the merchant as long as the page asks, and show the
// page's whole address (login token and all) in their title; the kit's screens show none. So
// an alert is a line, a confirm is answered no, a prompt is cancelled, a file chooser chooses
// nothing, and a request for a feature (camera, screen, place, notifications) is
// refused; each of these at once. A page that asks without end gets a line for the
// first few of each load, then one saying it keeps asking. No drag starts out of the page
// either: the engine's drag is a loop of the same kind.
class ConsolePage : public QWebEnginePage {
    Q_OBJECT
public:
    using ConsoleSink = std::function<void(const QString& message)>;
    using LineSink = std::function<void(const QString& line)>;

    explicit ConsolePage(QObject* parent = nullptr);
    explicit ConsolePage(QWebEngineProfile* profile, QObject* parent = nullptr);
    ~ConsolePage() override;

    // The page's console messages go here instead, each as the page wrote it.
    void setConsoleSink(ConsoleSink sink) { console_ = std::move(sink); }
    // The kit's own lines about the page (its dialogs) go here instead of the console; the sink
    // must outlive the page.
    void setLineSink(LineSink sink) { lines_ = std::move(sink); }

    // The printed line of a console message: "js: " and the message as an outside value.
    static QString consoleLine(const QString& message);
    // Lines of each page load that name a dialog, before one line says the page keeps asking.
    static constexpr int dialogLinesPerLoad = 5;

    // A line of the kit's about this page, to its line sink or the console.
    void printLine(const QString& line) const;
    // A line about a window the page asked for and was refused, counted with the dialogs of this
    // load: past the first few, only their count is printed.
    void noteDialog(const QString& line);

protected:
    void javaScriptConsoleMessage(JavaScriptConsoleMessageLevel level, const QString& message, int lineNumber,
                                  const QString& sourceID) override;
    void javaScriptAlert(const QUrl& securityOrigin, const QString& message) override;
    bool javaScriptConfirm(const QUrl& securityOrigin, const QString& message) override;
    bool javaScriptPrompt(const QUrl& securityOrigin, const QString& message, const QString& defaultValue,
                          QString* result) override;
    QStringList chooseFiles(FileSelectionMode mode, const QStringList& oldFiles,
                            const QStringList& acceptedMimeTypes) override;

private:
    void refuseRequests();
    void noteUnloggedDialogs();

    ConsoleSink console_;
    LineSink lines_;
    qint64 dialogsThisLoad_ = 0; // a page left open for days asks no more than this counts
};

} // namespace QM::Screens::Web
