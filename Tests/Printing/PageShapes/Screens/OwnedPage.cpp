#include <memory>

#include <QWebEnginePage>

// Pages made by value, through a helper or an alias: the check must reject each.
using Page = QWebEnginePage;
typedef QWebEnginePage OtherPage;
void make(QWebEngineProfile* profile) {
    auto page = std::make_unique<QWebEnginePage>(profile);
    QWebEnginePage byValue(profile);
    auto shared = std::make_shared<
        QWebEngineView>();
    QWebEnginePage::QWebEnginePage(profile);
}
