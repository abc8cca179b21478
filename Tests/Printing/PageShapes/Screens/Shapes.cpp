#include <QPointer>
#include <QWebEnginePage>
#include <QWebEngineView>

class QWebEnginePage;
class QWebEngineView;

// Names the engine's page and view only as what makes nothing: the check must let each.
struct Holder {
    QPointer<QWebEnginePage> page;
    QWebEngineView* view = nullptr;
    const QWebEnginePage& current() const { return *page; }
    QWebEngineView *other() const { return qobject_cast<QWebEngineView *>(view); }
};
void follow(QWebEnginePage* page, QWebEnginePage::NavigationType type) {
    QObject::connect(page, &QWebEnginePage::loadFinished, page, [page] { page->triggerAction(QWebEnginePage::Stop); });
    if (type == QWebEnginePage::NavigationTypeTyped) return;
}
// A comment may say new QWebEngineView(parent).
