/*
 * Appends timestamped lines to a log file per day, with the mutex serialising writers.
 */
#include "ReaderLogFile.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QStandardPaths>

#include "Platform/Namespace.h"

namespace QM::Platform::ReaderSDK {

QString ReaderLogFile::directory() {
    return QStandardPaths::writableLocation(QStandardPaths::CacheLocation) + QStringLiteral("/Logs");
}

void ReaderLogFile::write(const QString& line) {
    std::lock_guard lock(mutex_);
    const QDateTime now = QDateTime::currentDateTimeUtc();
    const QString folder = directory();
    // The folder and file name are worked out on every write, so a line written after the UTC day
    // changes opens the next day's file. A failed mkpath or open drops the line.
    if (!QDir().mkpath(folder)) return;
    QFile file(folder + QStringLiteral("/reader-") + now.toString(QStringLiteral("yyyyMMdd")) + QStringLiteral(".log"));
    if (!file.open(QIODevice::Append | QIODevice::Text)) return;
    // Each line starts with the UTC time in ISO form with milliseconds and is written as UTF-8;
    // the file closes when it leaves scope.
    file.write((now.toString(Qt::ISODateWithMs) + QLatin1Char(' ') + line + QLatin1Char('\n')).toUtf8());
}

} // namespace QM::Platform::ReaderSDK
