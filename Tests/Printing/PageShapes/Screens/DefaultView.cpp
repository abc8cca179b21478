#include <QWebEngineView>

// Views left with the engine's default page, which shows the engine's own dialogs: the check
// must reject each.
QWebEngineView* plain(QWidget* parent) {
    auto* view = new QWebEngineView(parent);
    QWebEngineView local;
    return view;
}
