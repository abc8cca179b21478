#pragma once

#include <functional>

#include <QWebEnginePage>

#include "Screens/Namespace.h"

namespace QM::Screens::Web {

// The kit's web page: every page the kit makes is one, so that no console line of a page reaches
// the engine's own logging, which writes it as it stands (line feeds, terminal escapes, bidi
// controls and all) and names the script's full address. A line goes to the console through
// the kit's log, quoted, escaped and cut, unless the page's owner takes it.
class ConsolePage : public QWebEnginePage {
    Q_OBJECT
public:
    using ConsoleSink = std::function<void(const QString& message)>;

    explicit ConsolePage(QObject* parent = nullptr) : QWebEnginePage(parent) {}
    explicit ConsolePage(QWebEngineProfile* profile, QObject* parent = nullptr) : QWebEnginePage(profile, parent) {}

    // The page's console messages go here instead, each as the page wrote it.
    void setConsoleSink(ConsoleSink sink) { console_ = std::move(sink); }

    // The printed line of a console message: "js: " and the message as an outside value.
    static QString consoleLine(const QString& message);

protected:
    void javaScriptConsoleMessage(JavaScriptConsoleMessageLevel level, const QString& message, int lineNumber,
                                  const QString& sourceID) override;

private:
    ConsoleSink console_;
};

} // namespace QM::Screens::Web
