#pragma once

#include <functional>

#include <QTabWidget>

class QPlainTextEdit;
class SampleFlow;

// The sample host's main window: what the kit says about itself and its log.
class SampleWindow : public QTabWidget {
    Q_OBJECT
public:
    explicit SampleWindow(QWidget* parent = nullptr);

    // Shows each tab in turn, saves a picture of it, then calls done.
    void captureScreens(const QString& directory, std::function<void()> done);

private:
    void refreshLog();

    void capture(const QString& directory, const QString& name);

    QPlainTextEdit* log_ = nullptr;
    SampleFlow* flow_ = nullptr;
};
