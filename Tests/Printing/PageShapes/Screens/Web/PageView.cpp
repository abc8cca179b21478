#include <QWebEngineView>

// The kit's own view file makes the engine's view, always with a kit page: the check must let it.
class PageView : public QWebEngineView {
public:
    PageView(ConsolePage* page, QWidget* parent) : QWebEngineView(page, parent) {}
};
