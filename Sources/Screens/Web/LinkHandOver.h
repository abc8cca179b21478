#pragma once

#include <QObject>
#include <QString>
#include <QUrl>

#include "Screens/Namespace.h"

class QWebEnginePage;

namespace QM::Screens::Web {

// Sends the links the user activates in a page out of the kit, and only those. A script in a
// world of its own, out of the page's reach, sees the user's own press on a link: a pointer
// pressed and released on it, or Enter on a link the user moved the focus to (a click a script
// makes, or the engine makes for a label or a form, is never the user's) and, unless the page
// took it itself, hands the link over as a new window marked with a key only that script
// knows. The engine reports every navigation a script starts as a link click, so navigations
// themselves never leave; nor does the engine hand an unknown scheme to the desktop by itself.
class LinkHandOver : public QObject {
    Q_OBJECT
public:
    explicit LinkHandOver(QWebEnginePage* page);

signals:
    void linkOpened(const QUrl& url);
    // The user activated a link to a scheme the system is not handed.
    void linkRefused(const QUrl& url);

private:
    QString key_;
};

} // namespace QM::Screens::Web
