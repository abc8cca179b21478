#pragma once

#include <functional>

#include <QWebEnginePage>

#include "Screens/Namespace.h"

namespace QM::Screens {

// A page whose navigation decisions belong to its controller.
class WebPage : public QWebEnginePage {
    Q_OBJECT
public:
    using Decider = std::function<bool(const QUrl& url, NavigationType type, bool isMainFrame)>;

    using ConsoleSink = std::function<void(const QString& line)>;

    WebPage(QWebEngineProfile* profile, Decider decider, QObject* parent = nullptr)
        : QWebEnginePage(profile, parent), decider_(std::move(decider)) {}

    // The page's console lines go here instead of the engine's own logging, which names the
    // script's full address.
    void setConsoleSink(ConsoleSink sink) { console_ = std::move(sink); }

protected:
    bool acceptNavigationRequest(const QUrl& url, NavigationType type, bool isMainFrame) override {
        return decider_ ? decider_(url, type, isMainFrame) : true;
    }

    void javaScriptConsoleMessage(JavaScriptConsoleMessageLevel level, const QString& message, int lineNumber,
                                  const QString& sourceID) override {
        if (!console_) return QWebEnginePage::javaScriptConsoleMessage(level, message, lineNumber, sourceID);
        console_(message);
    }

private:
    Decider decider_;
    ConsoleSink console_;
};

} // namespace QM::Screens
