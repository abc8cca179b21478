/*
 * Exercises the kit's core helpers, one Qt Test slot each: the shared log and its quoting,
 * escaping and cutting of outside text, secrets and masking, the loading-state types, the JSON
 * document and reader, the test clock, setting lookup, stored defaults and the locked value. Many
 * slots write to the one shared Log, so each counts its entries first and reads only those added
 * after. Data-driven slots pair a _data slot that adds rows with a slot that fetches them. The
 * helper above the class catches what a call prints, so a slot can compare standard output with
 * the log.
 */
#include <QtTest>

#include <QSettings>
#include <QTemporaryDir>
#include <QTemporaryFile>

#include <sys/mman.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <limits>
#include <memory>

#include "Core/Clock.h"
#include "Harness/HostileText.h"
#include "Core/Defaults.h"
#include "Core/Json.h"
#include "Core/Loadable.h"
#include "Core/Log.h"
#include "Core/Protected.h"
#include "Core/Secret.h"
#include "Core/Setting.h"
#include "Core/TextMasking.h"

using namespace QM;
using namespace QM::Core;

namespace {

// What `write` sends to standard output, caught in a file; standard output is itself again after.
template <class F>
QByteArray capturingStandardOutput(F write) {
    // Flushing first keeps output already buffered from landing in the capture file.
    std::fflush(stdout);
    QTemporaryFile file;
    // With no file to write into, nothing is redirected and the capture is empty.
    if (!file.open()) return {};
    // The saved duplicate is what dup2 puts back on standard output after the write.
    const int saved = ::dup(STDOUT_FILENO);
    ::dup2(file.handle(), STDOUT_FILENO);
    write();
    // This flush pushes what write left in the stdio buffer into the file before the descriptor is
    // switched back.
    std::fflush(stdout);
    ::dup2(saved, STDOUT_FILENO);
    ::close(saved);
    // The writes left the file's position at its end, so it is rewound before reading.
    file.seek(0);
    return file.readAll();
}

} // namespace

class HelpersTest : public QObject {
    Q_OBJECT
private slots:
    void logLinesKeepOrderAndFormat() {
        Log& log = Log::shared();
        // The shared log outlives each slot and already holds entries, so counts are taken from
        // here.
        const auto before = log.entries().size();
        log.log(QStringLiteral("*** first"));
        log.logLines(QStringLiteral("second\nwith a line feed"), Log::Severity::warning);
        const auto entries = log.entries();
        // One entry for log and one for each of the two lines given to logLines, three in all.
        QCOMPARE(entries.size(), before + 3);
        QCOMPARE(entries[before].line, QStringLiteral("*** first"));
        const QString description = entries[before].description();
        // The description is the line behind a bracketed UTC time to the second, ending in Z.
        static const QRegularExpression pattern(R"(^\[\d{4}-\d\d-\d\dT\d\d:\d\d:\d\dZ\] \*\*\* first$)");
        QVERIFY(pattern.match(description).hasMatch());
        QCOMPARE(entries[before + 1].line, QStringLiteral("second"));
        QCOMPARE(entries[before + 2].severity, Log::Severity::warning);
        // The two lines of one logLines call print as separate dated lines in text().
        QVERIFY(log.text().endsWith(QStringLiteral("] second\n[") + Log::formatDate(entries[before + 2].date) +
                                    QStringLiteral("] with a line feed")));
        // A line feed inside one entry stays inside it.
        log.log(QStringLiteral("one\nentry"));
        // Unlike logLines, log keeps the text as one entry and writes its line feed as a backslash
        // and n.
        QCOMPARE(log.entries().last().line, QStringLiteral("one\\nentry"));
    }

    void secretsNeverShowTheirValue() {
        const Secret key(QStringLiteral("sub-key-1234567890"));
        QCOMPARE(key.description(), QStringLiteral("<redacted>"));
        QString debugText;
        // Streaming into QDebug must not show the value either.
        QDebug(&debugText) << key;
        QVERIFY(!debugText.contains(QStringLiteral("1234567890")));
        // reveal is the one call here that gives the value back.
        QCOMPARE(key.reveal(), QStringLiteral("sub-key-1234567890"));
    }

    void loadableEquality() {
        using L = Loaded<int, QString>;
        // Failures that differ only in the second argument are unequal, so equality compares both.
        QVERIFY(L::failed("x", 1) != L::failed("x", 2));
        QVERIFY(L::failed("x", 1) == L::failed("x", 1));
        using A = Loadable<int, QString>;
        // Loading with an earlier value and loading without one are different states.
        QVERIFY(A::loading() != A::loading(QStringLiteral("earlier")));
        QVERIFY(A::idle().isIdle());
        QVERIFY(!A::initialFailure("e").isIdle());
        QVERIFY(!A::loaded(L::refreshing(3)).isIdle());
        using I = InitialLoad<int>;
        // The two loading states differ only in progress, 40 against 41, and must compare unequal.
        I::LoadingState a{QStringLiteral("t"), std::nullopt, std::nullopt, 0, false, 40, QStringLiteral("k")};
        I::LoadingState b = a;
        b.progress = 41;
        QVERIFY(I::loading(a) != I::loading(b));
        QVERIFY(I::finished() == I::finished());
    }

    void maskingAndAuthQueryItem() {
        // Eight characters come back unmasked.
        QCOMPARE(maskMiddle(QStringLiteral("12345678")), QStringLiteral("12345678"));
        // Twelve characters keep four at each end, and the four between show as eight asterisks,
        // so the mask's width does not give away the hidden length.
        QCOMPARE(maskMiddle(QStringLiteral("abcdefghijkl")), QStringLiteral("abcd********ijkl"));
        const QUrl page(QStringLiteral("https://pay.example/form?a=1&qm-auth=PLACEHOLDER"));
        // The token's ampersand, equals sign and plus are percent-encoded, so it cannot add or
        // split query items.
        QCOMPARE(replacingAuthQueryItem(page, QStringLiteral("tok&en=+")).value().toString(QUrl::FullyEncoded),
                 QStringLiteral("https://pay.example/form?a=1&qm-auth=tok%26en%3D%2B"));
        const QUrl plain(QStringLiteral("https://pay.example/form?a=1&b=2"));
        // A URL without the auth item comes back as it was, even with a token given.
        QCOMPARE(replacingAuthQueryItem(plain, QStringLiteral("t")).value(), plain);
        // With no token the placeholder is left in place.
        QCOMPARE(replacingAuthQueryItem(page, std::nullopt).value(), page);
    }

    // An outside value cannot forge a line or flood the log: it is quoted,
    // escaped and cut, and a cut never splits a character.
    void outsideValuesInLogLines() {
        QCOMPARE(Log::outside(u"Settled"), QStringLiteral("\"Settled\""));
        QCOMPARE(Log::outside(u"a\nb\r\t\"q\"\\\u0007\u0085\u2028"),
                 QStringLiteral("\"a\\nb\\r\\t\\\"q\\\"\\\\\\u0007\\u0085\\u2028\""));
        const QString long20k(20000, QLatin1Char('x'));
        // With a limit of 5, five characters are kept and 20000 − 5 = 19995 are counted as left
        // out.
        QCOMPARE(Log::outside(long20k, 5), QStringLiteral("\"xxxxx\"... (19995 more characters)"));
        const QString emoji = QStringLiteral("ab\U0001F600cd");
        // The emoji is two UTF-16 units at positions 2 and 3; a cut at 3 would keep half of it, so
        // the cut falls back to 2 and counts 6 − 2 = 4 left out.
        QCOMPARE(Log::outside(emoji, 3), QStringLiteral("\"ab\"... (4 more characters)"));
        // With no limit given a bound still applies: a million escaped line feeds come out under
        // 300 characters.
        QVERIFY(Log::outside(QString(1000000, QLatin1Char('\n'))).size() < 300);
    }

    // Whatever follows a lone surrogate is read on its own; the cut holds for every value.
    void hostileValuesStayInsideTheirLine_data() {
        QTest::addColumn<QString>("value");
        // One row for each named hostile text from the harness.
        for (const auto& hostile : Test::hostileTexts()) QTest::newRow(hostile.name) << hostile.value;
    }
    void hostileValuesStayInsideTheirLine() {
        QFETCH(QString, value);
        const QString quoted = Log::outside(value);
        // An empty fault text means the quoted value passed; the same call gives the reason when
        // it did not.
        QVERIFY2(Test::hostileLineFault(quoted, 300).isEmpty(), qPrintable(Test::hostileLineFault(quoted, 300)));
        const QString line = Log::oneLine(QStringLiteral("name(") + value + QLatin1Char(')'), 1000);
        QVERIFY2(Test::hostileLineFault(line, 1100, false).isEmpty(), qPrintable(Test::hostileLineFault(line, 1100)));
        // Values too short to be cut keep their ending inside the closing quote.
        if (value.size() < 200) QVERIFY(quoted.endsWith(QStringLiteral("FORGED\"")));

        // The log itself keeps each entry, and each printed line, one bounded line, whatever it is given.
        const qsizetype before = Log::shared().entries().size();
        // Both calls write to standard output here: the log its dated description, print the line
        // alone.
        const QByteArray printed = capturingStandardOutput([&] {
            Log::shared().log(QStringLiteral("*** raw: ") + value, Log::Severity::error);
            Log::print(QStringLiteral("*** raw: ") + value);
        });
        const auto entries = Log::shared().entries().mid(before);
        // However many line feeds the value holds, log made exactly one entry.
        QCOMPARE(entries.size(), 1);
        const QString& entry = entries[0].line;
        QVERIFY2(Test::hostileLineFault(entry, Log::maximumLineLength, false).isEmpty(),
                 qPrintable(Test::hostileLineFault(entry, Log::maximumLineLength, false)));
        // The FORGED ending may be lost only when the value alone is longer than the bound.
        QVERIFY(entry.contains(QStringLiteral("FORGED")) || value.size() > Log::maximumLineLength);
        // Whole, or cut with the count of what was left out: the kept part is the escaped start
        // of the line, and the count is what follows it.
        const QString input = QStringLiteral("*** raw: ") + value;
        // The largest qsizetype lets oneLine escape the whole kept part without cutting it again.
        const qsizetype unbounded = std::numeric_limits<qsizetype>::max();
        static const QRegularExpression cut(QStringLiteral(R"(\.\.\. \((\d+) more characters\)$)"));
        const QRegularExpressionMatch count = cut.match(entry);
        if (count.hasMatch()) {
            // The count is of input characters left out, so the kept part is the input's first
            // size − count characters; a 9000-character input with a count of 1000 keeps 8000.
            const qsizetype kept = input.size() - count.captured(1).toLongLong();
            QVERIFY(kept > 0 && kept < input.size());
            // Escaping the kept start alone and appending the matched words must give the entry
            // back exactly.
            QCOMPARE(entry, Log::oneLine(QStringView(input).first(kept), unbounded) + count.captured(0));
        } else {
            QCOMPARE(entry, Log::oneLine(input, unbounded));
        }
        // Standard output has the entry after its date, then the printed line, each as kept.
        const QStringList lines = QString::fromUtf8(printed).split(QLatin1Char('\n'));
        QCOMPARE(lines.size(), 3); // the entry, the print, and nothing after the last line feed
        QCOMPARE(lines[0], entries[0].description());
        QCOMPARE(lines[1], entry);
        QVERIFY(lines[2].isEmpty());
    }

    // An entry holds at most the bound, the words that say how much was cut included.
    void entriesAreCutAtTheBound_data() {
        QTest::addColumn<QString>("line");
        QTest::addColumn<QString>("kept");
        // A line of exactly 8192 characters, the bound checked below, fits whole.
        const QString full(Log::maximumLineLength, QLatin1Char('x'));
        QTest::newRow("at the bound") << full << full;
        // The input is 8193 characters; 8166 are kept and 27 counted, and the kept part with its
        // 24-character note makes 8190, within the bound.
        QTest::newRow("one past the bound")
            << full + QLatin1Char('x') << QString(8166, QLatin1Char('x')) + QStringLiteral("... (27 more characters)");
        // 8192 line feeds escape to two characters each; 4083 fit as 8166 characters, the
        // 26-character note brings the entry to exactly 8192, and 8192 − 4083 = 4109 are counted.
        QTest::newRow("escapes past the bound")
            << QString(Log::maximumLineLength, QLatin1Char('\n'))
            << QStringLiteral("\\n").repeated(4083) + QStringLiteral("... (4109 more characters)");
        // The input is 8165 + 1 + 8192 = 16358 characters; the six-character escape of the
        // zero-width space is dropped whole rather than split, so 8165 are kept and 8193 counted.
        QTest::newRow("an escape that does not fit")
            << QString(8165, QLatin1Char('x')) + QChar(0x200B) + full
            << QString(8165, QLatin1Char('x')) + QStringLiteral("... (8193 more characters)");
    }
    void entriesAreCutAtTheBound() {
        QFETCH(QString, line);
        QFETCH(QString, kept);
        // The rows' numbers are worked out for this bound.
        QCOMPARE(Log::maximumLineLength, 8192);
        Log::shared().log(line);
        QCOMPARE(Log::shared().entries().constLast().line, kept);
        // oneLine with the same bound cuts exactly as log does.
        QCOMPARE(Log::oneLine(line, Log::maximumLineLength), kept);
    }

    // Every format character is escaped: the bidi marks and the invisible characters reorder or
    // hide what a reader sees as the overrides do.
    void formatCharactersAreEscaped_data() {
        QTest::addColumn<QString>("character");
        QTest::addColumn<QString>("escaped");
        QTest::newRow("left-to-right mark") << QString(QChar(0x200E)) << QStringLiteral("\\u200e");
        QTest::newRow("right-to-left mark") << QString(QChar(0x200F)) << QStringLiteral("\\u200f");
        QTest::newRow("Arabic letter mark") << QString(QChar(0x061C)) << QStringLiteral("\\u061c");
        QTest::newRow("zero width space") << QString(QChar(0x200B)) << QStringLiteral("\\u200b");
        QTest::newRow("byte order mark") << QString(QChar(0xFEFF)) << QStringLiteral("\\ufeff");
        QTest::newRow("word joiner") << QString(QChar(0x2060)) << QStringLiteral("\\u2060");
        QTest::newRow("soft hyphen") << QString(QChar(0x00AD)) << QStringLiteral("\\u00ad");
        QTest::newRow("right-to-left override") << QString(QChar(0x202E)) << QStringLiteral("\\u202e");
        // A tag character outside the basic plane is escaped as its two UTF-16 units.
        QTest::newRow("tag letter A") << QStringLiteral("\U000E0041") << QStringLiteral("\\udb40\\udc41");
        // Emoji and combining accents are not format characters and pass through as they are.
        QTest::newRow("emoji, kept") << QStringLiteral("\U0001F600") << QStringLiteral("\U0001F600");
        QTest::newRow("accent, kept") << QStringLiteral("e\u0301") << QStringLiteral("e\u0301");
    }
    void formatCharactersAreEscaped() {
        QFETCH(QString, character);
        QFETCH(QString, escaped);
        const QString value = QStringLiteral("paid") + character + QStringLiteral("FORGED");
        const QString expected = QStringLiteral("paid") + escaped + QStringLiteral("FORGED");
        QCOMPARE(Log::outside(value), QLatin1Char('"') + expected + QLatin1Char('"'));
        // oneLine escapes the same way but adds no quotes.
        QCOMPARE(Log::oneLine(value, 100), expected);
        Log::shared().log(value);
        QCOMPARE(Log::shared().entries().constLast().line, expected);
    }

    void jsonReaderNamesTheFailingPath() {
        struct Item {
            Decimal amount;
            // The reader keeps the first failure, and finish returns either the item or that
            // failure.
            static Result<Item, DecodingError> fromJson(Json::Value v, const Json::Path& path) {
                Json::Reader r(v, path);
                Item item{r.decimal("amount")};
                return r.finish(item);
            }
        };
        // The second item's amount is a string, not a number, and n is null.
        const auto parsed = Json::Document::parse(R"({"items":[{"amount":1},{"amount":"x"}],"n":null})");
        QVERIFY(parsed.isSuccess());
        Json::Reader r(parsed.value().root());
        // Each element goes through Item::fromJson with the path grown by key and index, so the
        // failure names the full path.
        r.list<Item>("items");
        QVERIFY(!r.ok());
        QCOMPARE(r.error()->path, QStringLiteral("items[1].amount"));

        Json::Reader nullable(parsed.value().root());
        // A null counts as absent for optionalString, and the reader stays ok.
        QVERIFY(!nullable.optionalString("n").has_value());
        QVERIFY(nullable.ok());
        // The required string rejects the same null and names its key.
        nullable.string("n");
        QCOMPARE(nullable.error()->path, QStringLiteral("n"));

        QVERIFY(!Json::Document::parse("{\"a\":").isSuccess());
        // Cut-off text and empty text both fail to parse.
        QVERIFY(!Json::Document::parse("").isSuccess());
    }

    // A parsed document stays readable while others are parsed and after a large one's parser is gone.
    void jsonDocumentsKeepTheirOwnStrings() {
        // The escapes here must be decoded into strings that later parses cannot overwrite.
        const auto first = Json::Document::parse("{\"name\":\"caf\\u00e9\",\"list\":[\"a\\\"b\"]}");
        QByteArray large = "{\"id\":\"big\",\"items\":[";
        for (int i = 0; i < 60000; ++i) large += QByteArrayLiteral("{\"label\":\"row-row-row\"},");
        large += "{}]}";
        // Over a mebibyte, so the second parse is a large one.
        QVERIFY(large.size() > (1 << 20));
        const auto second = Json::Document::parse(large);
        // Same keys as the first document with different values; the first must still read its
        // own.
        const auto third = Json::Document::parse(R"({"name":"overwritten","list":["xxxx"]})");
        QVERIFY(first.isSuccess() && second.isSuccess() && third.isSuccess());
        QCOMPARE(first.value().root()["name"].toString(), QStringLiteral("caf\u00e9"));
        QCOMPARE((*first.value().root()["list"].begin()).toString(), QStringLiteral("a\"b"));
        QCOMPARE(second.value().root()["id"].toString(), QStringLiteral("big"));
        QCOMPARE((*second.value().root()["items"].begin())["label"].toString(), QStringLiteral("row-row-row"));
        // 60000 rows plus the closing empty object.
        QCOMPARE(second.value().root()["items"].size(), 60001);
    }

    // The parser reads past a text's end only into room the array owns there: a raw buffer that
    // ends at an unreadable page, one of exactly its size and an array whose spare room lies
    // before its data are read as well as a fresh body.
    void jsonReadsNothingPastTheText() {
        // An escaped key, and an escaped quote and backslash before a value's closing quote.
        const QByteArray text = "{\"amount\":12.50,\"items\":[\"a\\u00e9\",1,true,null],"
                                "\"k\\u0065y\":\"v\\\"w\\\\\",\"n\":\"last\"}";
        const auto check = [](const QByteArray& bytes) {
            const auto parsed = Json::Document::parse(bytes);
            QVERIFY(parsed.isSuccess());
            QCOMPARE(parsed.value().root()["amount"].text(), std::string_view("12.50"));
            QCOMPARE(parsed.value().root()["n"].toString(), QStringLiteral("last"));
            QCOMPARE(parsed.value().root()["key"].toString(), QStringLiteral("v\"w\\"));
            QCOMPARE((*parsed.value().root()["items"].begin()).toString(), QStringLiteral("a\u00e9"));
            QCOMPARE(parsed.value().root()["items"].size(), 4);
        };

        // Two pages are mapped and the second made unreadable, so any read past the first page's
        // end faults the process.
        const long page = sysconf(_SC_PAGESIZE);
        void* pages = mmap(nullptr, size_t(2 * page), PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        QVERIFY(pages != MAP_FAILED);
        char* guard = static_cast<char*>(pages) + page;
        QCOMPARE(mprotect(guard, size_t(page), PROT_NONE), 0);
        // The text ends on the last byte before the guard page.
        std::memcpy(guard - text.size(), text.constData(), size_t(text.size()));
        // fromRawData wraps the bytes without copying, so the parser reads them in place.
        check(QByteArray::fromRawData(guard - text.size(), text.size()));
        munmap(pages, size_t(2 * page));

        // A heap buffer of exactly the text's size, with no spare bytes after it.
        const auto exact = std::make_unique<char[]>(size_t(text.size()));
        std::memcpy(exact.get(), text.constData(), size_t(text.size()));
        check(QByteArray::fromRawData(exact.get(), text.size()));

        QByteArray trimmed(100, ' ');
        trimmed += text;
        // squeeze trims the allocation to the spaces and text, and removing the spaces leaves the
        // freed room before the data.
        trimmed.squeeze();
        trimmed.remove(0, 100);
        // Capacity counts that room, so this holds although no padding lies after the text.
        QVERIFY(trimmed.capacity() - trimmed.size() >= Json::parserPadding);
        check(trimmed);
        check(text);
    }

    // Nesting is bounded as a validating parser bounds it, and deep text is refused, not a crash.
    void jsonRefusesNestingPastItsLimit() {
        const auto nested = [](int levels, const QByteArray& innermost) {
            return QByteArray(levels, '[') + innermost + QByteArray(levels, ']');
        };
        // Each bracket is a level and the scalar inside makes one more: 1023 + 1 = 1024 levels
        // parse.
        QVERIFY(Json::Document::parse(nested(1023, "1")).isSuccess());
        // 1024 empty arrays are 1024 levels and parse.
        QVERIFY(Json::Document::parse(nested(1024, "")).isSuccess());
        // 1024 + 1 and 1025 levels are one past the limit; 200000 must be refused the same way,
        // with a message, not by a crash.
        for (const QByteArray& deep : {nested(1024, "1"), nested(1025, ""), nested(200000, "")}) {
            const auto parsed = Json::Document::parse(deep);
            QVERIFY(!parsed.isSuccess());
            QVERIFY2(parsed.error().message.contains(QStringLiteral("too deep")), qPrintable(parsed.error().message));
        }
        QByteArray objects;
        for (int i = 0; i < 1024; ++i) objects += "{\"a\":";
        objects += "1" + QByteArray(1024, '}');
        // 1024 objects around a scalar are one level too many, as with arrays.
        QVERIFY(!Json::Document::parse(objects).isSuccess());
    }

    // An object that holds a key twice, compared after unescaping, is not JSON the kit reads:
    // no reading of it may pick one of the two. The same key in different objects is fine.
    void jsonRefusesAKeyRepeatedInOneObject_data() {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QString>("repeated"); // empty: the text parses
        QByteArray many = "{";
        // Keys k0 to k999 with a trailing comma; each row closes the object with one more key.
        for (int i = 0; i < 1000; ++i) many += "\"k" + QByteArray::number(i) + "\":" + QByteArray::number(i) + ",";
        QTest::newRow("top level") << QByteArray(R"({"status":"Declined","status":"Settled"})") << "status";
        QTest::newRow("top level, paid first") << QByteArray(R"({"status":"Settled","status":"Declined"})") << "status";
        QTest::newRow("apart, after a nested object")
            << QByteArray(R"({"result":"Failed","data":{"result":1},"result":"Success"})") << "result";
        QTest::newRow("nested") << QByteArray(R"({"data":{"id":1,"status":"Settled","status":"Declined"}})")
                                << "status";
        QTest::newRow("in an array's object")
            << QByteArray(R"({"items":[{"amount":1},{"amount":2,"n":3,"amount":4}]})") << "amount";
        QTest::newRow("escaped alike") << QByteArray(R"({"st\u0061tus":"Declined","status":"Settled"})") << "status";
        // The uppercase escape gives a different key; the third key repeats the first.
        QTest::newRow("both escaped") << QByteArray(R"({"\u0061":1,"\u0041":2,"\u0061":3})") << "a";
        // k500 is already among the thousand.
        QTest::newRow("one of many") << many + "\"k500\":0}"
                                     << "k500";
        // The key holds a line feed, a line separator and 500 more characters; the message must
        // still be one short line.
        QTest::newRow("a hostile key") << QByteArray("{\"\\n\\u2028" + QByteArray(500, 'x') + "\":1,\"\\n\\u2028" +
                                                     QByteArray(500, 'x') + "\":2}")
                                       << "\n\u2028" + QString(500, u'x');

        QTest::newRow("sibling objects") << QByteArray(R"([{"status":"Declined"},{"status":"Settled"}])") << "";
        QTest::newRow("a nested object's keys") << QByteArray(R"({"a":{"b":1,"c":{"b":2}},"b":3,"c":4})") << "";
        QTest::newRow("the same key nested") << QByteArray(R"({"a":{"a":{"a":1}}})") << "";
        // Case, a trailing space and precomposed against combining forms all differ, so no key
        // repeats.
        QTest::newRow("alike but not equal")
            << QByteArray(R"({"a":1,"A":2,"ab":3,"a ":4,"\u00e9":5,"e\u0301":6})") << "";
        // k1000 is not among k0 to k999.
        QTest::newRow("many") << many + "\"k1000\":0}"
                              << "";
    }
    void jsonRefusesAKeyRepeatedInOneObject() {
        QFETCH(QByteArray, text);
        QFETCH(QString, repeated);
        const auto parsed = Json::Document::parse(text);
        if (repeated.isEmpty()) {
            // The description is fetched only on failure, where there is one.
            QVERIFY2(parsed.isSuccess(), qPrintable(parsed.isSuccess() ? QString() : parsed.error().description()));
            return;
        }
        QVERIFY(!parsed.isSuccess());
        const QString message = parsed.error().description();
        QVERIFY2(message.startsWith(QStringLiteral("malformed JSON: duplicate key ")), qPrintable(message));
        // The key appears as Log::outside quotes and cuts it at 64 characters.
        QVERIFY2(message.contains(Log::outside(repeated, 64)), qPrintable(message));
        // The bound and the absence of line breaks keep a hostile key from stretching or splitting
        // the message.
        QVERIFY2(message.size() < 160 && !message.contains(u'\n') && !message.contains(QChar(0x2028)),
                 qPrintable(message));
    }

    void testClockFiresInDeadlineOrder() {
        TestClock clock;
        QStringList fired;
        auto repeating = clock.makeTimer(std::chrono::seconds(3), true, [&] { fired << QStringLiteral("poll"); });
        auto once = clock.makeTimer(std::chrono::seconds(5), false, [&] { fired << QStringLiteral("pause"); });
        // Seven seconds fire the repeating timer at 3 s and 6 s and the single one at 5 s, in
        // deadline order.
        clock.advance(std::chrono::seconds(7));
        QCOMPARE(fired, (QStringList{"poll", "pause", "poll"}));
        repeating->invalidate();
        // A single-shot timer is no longer valid once it has fired.
        QVERIFY(!once->isValid());
        clock.advance(std::chrono::seconds(10));
        // After invalidate, ten more seconds fire nothing.
        QCOMPARE(fired.size(), 3);
    }

    void settingsLookupOrder() {
        const QString key = QStringLiteral("helpers_test_value");
        // With nothing set, the given default is returned.
        QCOMPARE(Setting::string(key, QStringLiteral("default")), QStringLiteral("default"));
        // The variable's name is the key upper-cased behind QM_.
        qputenv("QM_HELPERS_TEST_VALUE", "from-env");
        QCOMPARE(Setting::string(key, QStringLiteral("default")), QStringLiteral("from-env"));
        // An override set in code wins over the environment.
        Setting::setOverride(key, QStringLiteral("in-code"));
        QCOMPARE(Setting::string(key), QStringLiteral("in-code"));
        Setting::setOverride(key, std::nullopt);
        qunsetenv("QM_HELPERS_TEST_VALUE");
        // With the override and the variable gone, integer falls back to its default.
        QCOMPARE(Setting::integer(key, 60), 60);

        // The host's own settings, set and removed while the kit runs, under the host's name.
        const QString organization = QCoreApplication::organizationName();
        // A default-constructed QSettings takes its store from the application's organization, so
        // the writer below uses one named for this test; the lookups after show the kit reads the
        // same store.
        QCoreApplication::setOrganizationName(QStringLiteral("quillmark-helpers-test"));
        QCOMPARE(Setting::string(key, QStringLiteral("default")), QStringLiteral("default"));
        QSettings host;
        // The kit's keys sit under the Quillmark group of the host's settings.
        host.setValue(QStringLiteral("Quillmark/") + key, QStringLiteral("from-host"));
        QCOMPARE(Setting::string(key, QStringLiteral("default")), QStringLiteral("from-host"));
        host.remove(QStringLiteral("Quillmark/") + key);
        // A removed value is no longer found, so lookups read the store each time.
        QCOMPARE(Setting::string(key, QStringLiteral("default")), QStringLiteral("default"));
        // Restoring the organization keeps later slots on their usual settings.
        QCoreApplication::setOrganizationName(organization);
    }

    void defaultsSurviveMissingAndCorruptFiles() {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("defaults.ini"));
        {
            // The Defaults and its settings are gone at the end of this block, so the value is on
            // disk before the raw read.
            const Defaults fresh = Defaults::live(std::make_shared<QSettings>(path, QSettings::IniFormat));
            // A file that does not exist yet reads as never launched and never onboarded.
            QVERIFY(!fresh.isPreviouslyLaunched());
            QVERIFY(!fresh.isPreviouslyOnboarded());
            // The setter works on a const Defaults, writing through the shared settings.
            fresh.setPreviouslyLaunched(true);
        }
        {
            QSettings raw(path, QSettings::IniFormat);
            // The flag is stored under its full dotted key.
            QCOMPARE(raw.value(QStringLiteral("co.quillmark.tapToPay.isPreviouslyLaunched")).toBool(), true);
        }
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // The file is overwritten with contents that are not valid INI.
        file.write("\x00\xff[[[garbage\n=\n");
        file.close();
        const Defaults corrupt = Defaults::live(std::make_shared<QSettings>(path, QSettings::IniFormat));
        // Unreadable contents read as the defaults rather than failing.
        QVERIFY(!corrupt.isPreviouslyLaunched());
    }

    void protectedValueIsChangedUnderItsLock() {
        Protected<QList<int>> list;
        std::vector<std::thread> threads;
        for (int t = 0; t < 4; ++t)
            threads.emplace_back([&] {
                // Each append runs under the value's lock, so the four threads never change the
                // list at once.
                for (int i = 0; i < 1000; ++i) list.withLock([](QList<int>& l) { l.append(1); });
            });
        for (auto& t : threads) t.join();
        // 4 threads × 1000 appends, none lost.
        QCOMPARE(list.get().size(), 4000);
    }
};

// Runs the slots under a QCoreApplication, with no GUI.
QTEST_GUILESS_MAIN(HelpersTest)
#include "HelpersTest.moc"
