#pragma once

#include <QProgressBar>

#include "Screens/Namespace.h"

class QWebEnginePage;

namespace QM::Screens::Web {

// A thin bar along the top edge of `over` while `page` loads, moving until the load reports
// its progress and then filled as far as it has come: a page from a slow server otherwise
// shows an empty white screen with no sign of life.
class PageLoadBar : public QProgressBar {
    Q_OBJECT
public:
    PageLoadBar(QWebEnginePage* page, QWidget* over);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void place();
};

} // namespace QM::Screens::Web
