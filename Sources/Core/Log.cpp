#include "Core/Log.h"

#include <algorithm>
#include <cstdio>
#include <utility>

#include <QStringList>
#include <QTimeZone>

#include "Core/Namespace.h"

namespace QM::Core {

Log& Log::shared() {
    static Log* instance = new Log(); // never released: lines may arrive during shutdown
    return *instance;
}

QString Log::formatDate(const QDateTime& date) {
    return date.toUTC().toString(QStringLiteral("yyyy-MM-dd'T'HH:mm:ss'Z'"));
}

namespace {

// C0 and C1 controls, the Unicode line and paragraph separators, and every format character
// (category Cf: the bidi marks, embeddings, overrides and isolates that reorder what a reader
// sees, and the invisible ones such as U+200B, U+2060, U+FEFF, U+00AD and the tag characters
// that hide text): none is written as it is, nor is a lone surrogate.
bool mustEscape(char32_t c) {
    return c < 0x20 || (c >= 0x7f && c <= 0x9f) || c == 0x2028 || c == 0x2029 ||
           QChar::category(c) == QChar::Other_Format;
}

// The code point at `i` (a surrogate pair read whole) and how many code units it takes;
// a lone surrogate is one unit of its own.
std::pair<char32_t, qsizetype> codePointAt(QStringView text, qsizetype i) {
    const char16_t c = text[i].unicode();
    if (QChar::isHighSurrogate(c) && i + 1 < text.size() && text[i + 1].isLowSurrogate())
        return {QChar::surrogateToUcs4(c, text[i + 1].unicode()), 2};
    return {c, 1};
}

// True when `text` goes into a line as it is: no character to escape, no lone surrogate.
bool isPlainLine(QStringView text) {
    for (qsizetype i = 0; i < text.size();) {
        const auto [c, units] = codePointAt(text, i);
        if (mustEscape(c) || (units == 1 && QChar::isSurrogate(c))) return false;
        i += units;
    }
    return true;
}

// Writes `text` escaped, at most `limit` characters of output; returns how many characters of
// `text` went in. Quotes and backslashes are escaped only for a quoted value.
qsizetype appendEscaped(QString& out, QStringView text, qsizetype limit, bool quoted) {
    const qsizetype start = out.size();
    qsizetype i = 0;
    while (i < text.size()) {
        // A surrogate pair stays whole, never cut in two; a lone surrogate is escaped, so that
        // whatever follows it is read on its own.
        const auto [c, units] = codePointAt(text, i);
        QString piece;
        switch (c) {
        case U'"': piece = quoted ? QStringLiteral("\\\"") : QStringLiteral("\""); break;
        case U'\\': piece = quoted ? QStringLiteral("\\\\") : QStringLiteral("\\"); break;
        case U'\n': piece = QStringLiteral("\\n"); break;
        case U'\r': piece = QStringLiteral("\\r"); break;
        case U'\t': piece = QStringLiteral("\\t"); break;
        default:
            if (mustEscape(c) || (units == 1 && QChar::isSurrogate(c)))
                for (qsizetype k = 0; k < units; ++k)
                    piece += QStringLiteral("\\u%1").arg(int(text[i + k].unicode()), 4, 16, QLatin1Char('0'));
            else piece = text.mid(i, units).toString();
        }
        // The limit holds for what is written, escapes included.
        if (out.size() - start + piece.size() > limit) break;
        out += piece;
        i += units;
    }
    return i;
}

QString moreCharacters(qsizetype count) { return QStringLiteral("... (%1 more characters)").arg(count); }

} // namespace

QString Log::outside(QStringView text, qsizetype limit) {
    QString out(QLatin1Char('"'));
    out.reserve(std::min(text.size(), limit) + 2);
    const qsizetype written = appendEscaped(out, text, limit, true);
    out += QLatin1Char('"');
    if (written < text.size()) out += moreCharacters(text.size() - written);
    return out;
}

QString Log::oneLine(QStringView text, qsizetype limit) {
    if (text.size() <= limit && isPlainLine(text)) return text.toString();
    QString out;
    out.reserve(std::min(text.size(), limit));
    qsizetype written = appendEscaped(out, text, limit, false);
    if (written == text.size()) return out;
    // A cut line keeps room for the words that say so: the limit holds for the whole line.
    const qsizetype room = std::max<qsizetype>(0, limit - moreCharacters(text.size()).size());
    out.clear();
    written = appendEscaped(out, text, room, false);
    return out + moreCharacters(text.size() - written);
}

QString Log::Entry::description() const { return QStringLiteral("[") + formatDate(date) + QStringLiteral("] ") + line; }

void Log::log(const QString& line, Severity severity) {
    QString kept = oneLine(line, maximumLineLength);
    std::lock_guard lock(mutex_);
    entries_.append(Entry{severity, QDateTime::currentDateTimeUtc(), std::move(kept)});
    printLocked();
}

void Log::logLines(const QString& text, Severity severity) {
    qsizetype start = 0;
    for (qsizetype kept = 0; kept < maximumLinesPerText; ++kept) {
        const qsizetype end = text.indexOf(QLatin1Char('\n'), start);
        if (end < 0) {
            log(text.mid(start), severity);
            return;
        }
        log(text.mid(start, end - start), severity);
        start = end + 1;
    }
    // One line more says how many were left out, so a long text cannot flood the log.
    const qsizetype left = QStringView(text).mid(start).count(QLatin1Char('\n')) + 1;
    log(QStringLiteral("... (%1 more lines)").arg(left), severity);
}

void Log::print(const QString& line) {
    const QByteArray text = oneLine(line, maximumLineLength).toUtf8() + '\n';
    std::fwrite(text.constData(), 1, static_cast<size_t>(text.size()), stdout);
    std::fflush(stdout);
}

void Log::fatal(const QString& line) { qFatal("%s", oneLine(line, maximumLineLength).toUtf8().constData()); }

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

} // namespace QM::Core
