#include "Screens/Web/PageView.h"

#include <QChildEvent>
#include <QDialog>

#include "Screens/Namespace.h"
#include "Screens/Web/ConsolePage.h"
#include "Screens/Web/DragStop.h"

namespace QM::Screens::Web {

PageView::PageView(ConsolePage* page, QWidget* parent) : QWebEngineView(page, parent) {}

void PageView::childEvent(QChildEvent* event) {
    QWebEngineView::childEvent(event);
    // The engine's drag is made a child of the view just before its loop runs.
    if (event->type() == QEvent::ChildAdded) DragStop::watch(event->child());
    // A child is polished as it is about to show, when it is whole: a dialog then is the
    // engine's own, which would show outside the flow. It never reaches the screen, and is
    // rejected once the engine has connected its answer.
    if (event->type() != QEvent::ChildPolished) return;
    auto* dialog = qobject_cast<QDialog*>(event->child());
    if (!dialog) return;
    dialog->setAttribute(Qt::WA_DontShowOnScreen);
    QMetaObject::invokeMethod(dialog, &QDialog::reject, Qt::QueuedConnection);
    if (auto* kitPage = qobject_cast<ConsolePage*>(page()))
        kitPage->printLine(QStringLiteral("js: the page's %1 was refused")
                               .arg(QString::fromLatin1(dialog->metaObject()->className())));
}

} // namespace QM::Screens::Web
