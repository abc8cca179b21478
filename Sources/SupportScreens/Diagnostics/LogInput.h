#pragma once

#include <variant>

#include <QString>
#include <QUrl>

#include "SupportScreens/Namespace.h"

namespace QM::SupportScreens::DiagnosticsAndLogs {

// What a log screen shows and shares: a log file on disk, or the log text itself. The
// share sheet also takes a web address (a URL that is not a file) to hand on as a link.
struct LogInput {
    std::variant<QUrl, QString> value;

    static LogInput url(QUrl file) { return {std::move(file)}; }
    static LogInput string(QString text) { return {std::move(text)}; }
    const QUrl* fileURL() const { return std::get_if<QUrl>(&value); }
    const QString* text() const { return std::get_if<QString>(&value); }
    friend bool operator==(const LogInput&, const LogInput&) = default;
};

} // namespace QM::SupportScreens::DiagnosticsAndLogs
