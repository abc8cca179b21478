#pragma once

#include <functional>

#include <QTabWidget>

class QPlainTextEdit;

// The sample host's main window: what the kit says about itself and its log.
class SampleWindow : public QTabWidget {
    Q_OBJECT
public:
    explicit SampleWindow(QWidget* parent = nullptr);

    // Shows each tab in turn, saves a picture of it, then calls done.
    void captureScreens(const QString& directory, std::function<void()> done);

private:
    void refreshLog();

    QPlainTextEdit* log_ = nullptr;
};
