#pragma once

#include <QWebEnginePage>

// A page whose console lines the engine writes as they stand: the check must reject it.
class PlainPage : public QWebEnginePage {
    using QWebEnginePage::QWebEnginePage;
};
