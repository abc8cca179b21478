#pragma once

#include <mutex>

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringView>

#include "Core/Namespace.h"

namespace QM::Core {

// The kit's one in-memory diagnostic log, echoed line by line to standard output.
// Never give it a secret: tokens, keys and card data stay out of every line.
class Log {
public:
    enum class Severity { debug, info, warning, error };

    struct Entry {
        Severity severity = Severity::info;
        QDateTime date;
        QString line;
        QString description() const;
    };

    static Log& shared();
    static QString formatDate(const QDateTime& date);
    // A value from outside (an answer, a file, a device) as it may enter a line:
    // quoted, cut to `limit` characters and with control characters, line separators and format
    // characters (bidi controls, invisible ones) escaped, so it can neither flood the log nor forge
    // or disguise a line of its own.
    static QString outside(QStringView text, qsizetype limit = 200);
    // A text built of parts, some from outside, kept to one line of at most `limit` characters:
    // what `outside` escapes escaped the same way, quotes left as they are. A cut line ends in
    // "... (N more characters)", counted within the limit.
    static QString oneLine(QStringView text, qsizetype limit);

    // The most characters an entry keeps, whatever a caller passes; a longer line is cut.
    static constexpr qsizetype maximumLineLength = 8192;
    // The most entries one `logLines` text makes, besides the one that says how many were left out.
    static constexpr qsizetype maximumLinesPerText = 100;

    // Every entry is one line: a line feed, any other control character, a line separator or a
    // format character in `line` is escaped (as by `oneLine`), never written as it is, so no caller
    // can forge or hide an entry, whatever it passes.
    void log(const QString& line, Severity severity = Severity::info);
    // A text of the kit's own meant to span lines: one entry for each of its lines, at most
    // `maximumLinesPerText` of them, then one saying how many more there were.
    void logLines(const QString& text, Severity severity = Severity::info);
    // A developer line on standard output only, not kept in the log: the kit's one way to the console.
    // Kept to one line as `log` keeps its entries.
    static void print(const QString& line);
    // A fault in the kit's own use of itself: the line, kept to one line as `print` keeps it,
    // goes to Qt's fatal message, and the process stops.
    [[noreturn]] static void fatal(const QString& line);
    void printLatestEntry() const;
    QList<Entry> entries() const;
    QString text() const;

private:
    Log() = default;
    void printLocked() const;

    mutable std::mutex mutex_; // appends come from network threads as well
    QList<Entry> entries_;
};

} // namespace QM::Core
