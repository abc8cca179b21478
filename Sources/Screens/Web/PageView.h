#pragma once

#include <QWebEngineView>

#include "Screens/Namespace.h"

class QDialog;

namespace QM::Screens::Web {

class ConsolePage;

// The kit's web view: it shows one kit page from the start, never the engine's default page,
// and lets no window of the engine's own stand over it. The page answers the dialogs a page
// can open; a dialog the view itself would open (a colour picker) is refused before it shows,
// with a line counted with the page's own (a page that asks without end gets a few, then a count).
class PageView : public QWebEngineView {
    Q_OBJECT
public:
    // A reference: a view made without the kit's page would make the engine's plain one.
    PageView(ConsolePage& page, QWidget* parent);

    // Refuses a dialog as it is polished, before it shows: it never reaches the screen, blocks
    // no window (whether it is opened window-modal, application-modal or not at all) and is
    // rejected once its opener has connected its answer.
    static void refuseDialog(QDialog* dialog);

    // The page is the one it was made with: another, or none, would be the engine's plain page.
    void setPage(QWebEnginePage*) = delete;

protected:
    void childEvent(QChildEvent* event) override;
};

} // namespace QM::Screens::Web
