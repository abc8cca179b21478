#include "Screens/Web/PageView.h"

#include <QChildEvent>
#include <QDialog>

#include "Screens/Namespace.h"
#include "Screens/Web/ConsolePage.h"
#include "Screens/Web/DragStop.h"
#include "Screens/Web/PageTeardown.h"

namespace QM::Screens::Web {

PageView::PageView(ConsolePage& page, QWidget* parent) : QWebEngineView(&page, parent) {}

void PageView::refuseDialog(QDialog* dialog) {
    // A modal window kept off the screen still blocks the others as it shows, and its hiding
    // then never unblocks them (a window that never reached the screen is not hidden again), so
    // the window under it would take no press for the rest of the process. A dialog that is not
    // modal blocks nothing.
    dialog->setWindowModality(Qt::NonModal);
    dialog->setAttribute(Qt::WA_DontShowOnScreen);
    QMetaObject::invokeMethod(dialog, &QDialog::reject, Qt::QueuedConnection);
}

void PageView::childEvent(QChildEvent* event) {
    QWebEngineView::childEvent(event);
    // The engine's drag is made a child of the view just before its loop runs.
    if (event->type() == QEvent::ChildAdded) {
        DragStop::watch(event->child());
        PageTeardown::stayFirstAtApplicationEnd();
    }
    // A child is polished as it is about to show, when it is whole: a dialog then is the
    // engine's own, which would show outside the flow.
    if (event->type() != QEvent::ChildPolished) return;
    auto* dialog = qobject_cast<QDialog*>(event->child());
    if (!dialog) return;
    refuseDialog(dialog);
    if (auto* kitPage = qobject_cast<ConsolePage*>(page()))
        kitPage->noteDialog(QStringLiteral("js: the page's %1 was refused")
                                .arg(QString::fromLatin1(dialog->metaObject()->className())));
}

} // namespace QM::Screens::Web
