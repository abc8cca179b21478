#include "Screens/Web/PageLoadBar.h"

#include <QEvent>
#include <QWebEnginePage>

#include "Screens/Namespace.h"
#include "UI/StyleSheet.h"

namespace QM::Screens::Web {

PageLoadBar::PageLoadBar(QWebEnginePage* page, QWidget* over) : QProgressBar(over) {
    setObjectName(QStringLiteral("pageLoadBar"));
    setTextVisible(false);
    UI::StyleSheet::styleWorkingProgress(this);
    hide();
    over->installEventFilter(this);
    place();
    connect(page, &QWebEnginePage::loadStarted, this, [this] {
        // Moving until the page reports how far it has come: a server slow to answer reports nothing.
        setRange(0, 0);
        place(); // at the height the look in force gives it
        show();
        // Above the page, which the engine may have put on top since.
        raise();
    });
    connect(page, &QWebEnginePage::loadProgress, this, [this](int percent) {
        if (percent <= 0) return;
        setRange(0, 100);
        setValue(percent);
    });
    connect(page, &QWebEnginePage::loadFinished, this, &QWidget::hide);
}

bool PageLoadBar::eventFilter(QObject* watched, QEvent* event) {
    if (watched == parent() && event->type() == QEvent::Resize) place();
    return QProgressBar::eventFilter(watched, event);
}

void PageLoadBar::place() { setGeometry(0, 0, parentWidget()->width(), sizeHint().height()); }

} // namespace QM::Screens::Web
