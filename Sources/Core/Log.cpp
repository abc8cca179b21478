#include "Core/Log.h"

#include <cstdio>

#include <QStringList>
#include <QTimeZone>

namespace QM {

Log& Log::shared() {
    static Log* instance = new Log(); // never released: lines may arrive during shutdown
    return *instance;
}

QString Log::formatDate(const QDateTime& date) {
    return date.toUTC().toString(QStringLiteral("yyyy-MM-dd'T'HH:mm:ss'Z'"));
}

QString Log::Entry::description() const {
    return QStringLiteral("[") + formatDate(date) + QStringLiteral("] ") + line;
}

void Log::log(const QString& line, Severity severity) {
    std::lock_guard lock(mutex_);
    entries_.append(Entry{severity, QDateTime::currentDateTimeUtc(), line});
    printLocked();
}

void Log::print(const QString& line) {
    const QByteArray text = line.toUtf8() + '\n';
    std::fwrite(text.constData(), 1, static_cast<size_t>(text.size()), stdout);
    std::fflush(stdout);
}

void Log::printLatestEntry() const {
    std::lock_guard lock(mutex_);
    printLocked();
}

void Log::printLocked() const {
    if (entries_.isEmpty()) return;
    const QByteArray text = entries_.constLast().description().toUtf8() + '\n';
    std::fwrite(text.constData(), 1, static_cast<size_t>(text.size()), stdout);
    std::fflush(stdout);
}

QList<Log::Entry> Log::entries() const {
    std::lock_guard lock(mutex_);
    return entries_;
}

QString Log::text() const {
    std::lock_guard lock(mutex_);
    QStringList lines;
    lines.reserve(entries_.size());
    for (const Entry& entry : entries_) lines.append(entry.description());
    return lines.join(QLatin1Char('\n'));
}

} // namespace QM
