#pragma once

#include <QList>
#include <QRegularExpression>
#include <QString>

// Values from outside that try to forge or flood a log line or a notification name: each ends
// in "FORGED" right after the character that would start a line, a terminal command or the end
// of a quoted value of its own. Every path that writes outside text goes through the one table.
namespace QM::Test {

struct HostileText {
    const char* name;
    QString value;
};

inline QList<HostileText> hostileTexts() {
    const QString marker = QStringLiteral("FORGED");
    QString flood;
    flood.reserve(4 * 1024 * 1024 + 16);
    while (flood.size() < 4 * 1024 * 1024) flood += QStringLiteral("xxxxxx\r\n");
    return {
        {"lone high surrogate, CR", QChar(0xD800) + QStringLiteral("\r") + marker},
        {"lone high surrogate, LF", QChar(0xD800) + QStringLiteral("\n") + marker},
        {"lone high surrogate, ESC", QChar(0xD800) + QStringLiteral("\x1b[2J") + marker},
        {"lone high surrogate, quote", QChar(0xD800) + QStringLiteral("\"") + marker},
        {"lone low surrogate, LF", QChar(0xDC00) + QStringLiteral("\n") + marker},
        {"forged entry", QStringLiteral("ok\r\n[2026-01-01T00:00:00Z] *** Action: ") + marker},
        {"terminal escapes",
         QStringLiteral("\x1b]0;title\x07\x1b[31m") + QChar(0x9b) + QStringLiteral("2J") + QChar(0x2028) + marker},
        {"bidi override and isolate",
         QStringLiteral("paid") + QChar(0x202E) + QStringLiteral("diap") + QChar(0x2066) + QChar(0x2029) + marker},
        {"bidi marks and invisible characters", QStringLiteral("paid") + QChar(0x200F) + QChar(0x061C) + QChar(0x200E) +
                                                    QChar(0x200B) + QChar(0xFEFF) + QChar(0x2060) + QChar(0x00AD) +
                                                    QChar(0xDB40) + QChar(0xDC41) + marker},
        {"NUL", QStringLiteral("ok") + QChar(0) + QStringLiteral("\n") + marker},
        // A text put into a line by one `arg` and read again by the next: each "%3" becomes the
        // next value, quotes and all, and the last one's closing quote lands right before the marker.
        {"arg placeholders", QStringLiteral("%3").repeated(66) + marker},
        {"4 MiB with CR and LF", flood + marker},
    };
}

// Why `line` is not safe for a log or a notification name (empty when it is): a control
// character, a line or paragraph separator, a format character (bidi controls and marks, invisible
// characters) or a lone surrogate; a quote that could end a quoted
// value before the marker (unless `quotesMatter` is false); or more than `limit` characters.
inline QString hostileLineFault(const QString& line, qsizetype limit, bool quotesMatter = true) {
    if (line.size() > limit) return QStringLiteral("%1 characters").arg(line.size());
    for (qsizetype i = 0; i < line.size(); ++i) {
        const char16_t c = line[i].unicode();
        const bool pair = QChar::isHighSurrogate(c) && i + 1 < line.size() && line[i + 1].isLowSurrogate();
        const char32_t point = pair ? QChar::surrogateToUcs4(c, line[i + 1].unicode()) : c;
        if (point < 0x20 || (point >= 0x7f && point <= 0x9f) || point == 0x2028 || point == 0x2029 ||
            QChar::category(point) == QChar::Other_Format || (!pair && QChar::isSurrogate(c)))
            return QStringLiteral("raw U+%1 at %2").arg(int(point), 4, 16, QLatin1Char('0')).arg(i);
        if (pair) ++i;
    }
    static const QRegularExpression unescapedQuote(QStringLiteral("(?<!\\\\)\"FORGED"));
    if (quotesMatter && line.contains(unescapedQuote)) return QStringLiteral("a quote ends the value early");
    return {};
}

} // namespace QM::Test
