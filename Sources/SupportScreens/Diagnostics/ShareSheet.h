#pragma once

#include <QString>

#include "SupportScreens/Diagnostics/LogInput.h"
#include "SupportScreens/Namespace.h"
#include "UI/ViewController.h"

class QLabel;
class QLineEdit;

namespace QM::SupportScreens::DiagnosticsAndLogs {

// Hands a log to the user: it is written (text) or copied (file) where they choose; a web
// address is written as an Internet shortcut that opens it. Presented over the screen that
// shares; never blocks.
class ShareSheet : public UI::ViewController {
    Q_OBJECT
public:
    explicit ShareSheet(LogInput item, QWidget* parent = nullptr);

    const LogInput& item() const { return item_; }
    // Writes the item to `path`; false with the reason shown when it cannot.
    bool saveTo(const QString& path);
    static QString suggestedFileName(const LogInput& item);

signals:
    void saved(const QString& path);

private:
    LogInput item_;
    QLineEdit* path_ = nullptr;
    QLabel* status_ = nullptr;
};

} // namespace QM::SupportScreens::DiagnosticsAndLogs
