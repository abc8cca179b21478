#pragma once

#include <QWebEngineView>

#include "Screens/Namespace.h"

namespace QM::Screens::Web {

class ConsolePage;

// The kit's web view: it shows one kit page from the start, never the engine's default page,
// and lets no window of the engine's own stand over it. The page answers the dialogs a page
// can open; a dialog the view itself would open (a colour picker) is refused before it shows,
// with a line, as the page's are.
class PageView : public QWebEngineView {
    Q_OBJECT
public:
    PageView(ConsolePage* page, QWidget* parent);

protected:
    void childEvent(QChildEvent* event) override;
};

} // namespace QM::Screens::Web
