#pragma once

#include <QPointer>

#include "SupportScreens/Diagnostics/LogInput.h"
#include "SupportScreens/Diagnostics/ShareSheet.h"
#include "SupportScreens/Namespace.h"
#include "UI/ViewController.h"

class QTextEdit;

namespace QM::SupportScreens::DiagnosticsAndLogs {

// One log as monospaced text, with a share button. A file is read off the main thread
// at each appearance; edits stay on screen only, and sharing always hands over the input.
// A line too long for the width wraps with its continuation indented: only a line of the log
// starts at the margin, so no part of a long value can pass for an entry of its own.
class LogScreen : public UI::ViewController {
    Q_OBJECT
public:
    explicit LogScreen(LogInput input, QWidget* parent = nullptr);

    const LogInput& input() const { return input_; }
    QString logContent() const;
    bool isShareSheetShown() const { return shareSheet_ != nullptr; }
    ShareSheet* shareSheet() const { return shareSheet_; }
    void showShareSheet();

    // "An error occurred: ..." when the file cannot be read as UTF-8 text.
    static QString readLogFile(const QUrl& file);

protected:
    void viewDidAppear() override;

private:
    void showText(const QString& text);

    LogInput input_;
    QTextEdit* text_ = nullptr;
    QPointer<ShareSheet> shareSheet_;
};

} // namespace QM::SupportScreens::DiagnosticsAndLogs
