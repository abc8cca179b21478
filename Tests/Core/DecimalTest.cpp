/*
 * Checks the kit's decimal type and its JSON writing. It covers rounding in four modes at a chosen
 * scale, strict and exact parsing within the digits a decimal holds, currency and fixed-scale
 * text, and a serializer that writes decimals as bare JSON numbers with their exact digits. The
 * last tests make sure no string value or key is ever written as a number, whatever it contains,
 * and that long strings of the same shape are written out exactly. Rounding modes pass through the
 * data columns as ints and are cast back.
 */
#include <QtTest>

#include <QJsonArray>
#include <QJsonObject>

#include "Core/Decimal.h"
#include "Core/Json.h"

using namespace QM;
using namespace QM::Core;

class DecimalTest : public QObject {
    Q_OBJECT
private slots:
    void rounding_data() {
        QTest::addColumn<QString>("value");
        QTest::addColumn<int>("scale");
        QTest::addColumn<int>("mode");
        QTest::addColumn<QString>("expected");
        const int plain = int(Decimal::Rounding::plain), up = int(Decimal::Rounding::up),
                  down = int(Decimal::Rounding::down), bankers = int(Decimal::Rounding::bankers);
        // Up rounds toward positive infinity: 1.5015 goes to 1.51, and -1.505 goes to -1.50,
        // printed as -1.5 because toString drops trailing zeros.
        QTest::newRow("up tip 15% of 10.01") << "1.5015" << 2 << up << "1.51";
        QTest::newRow("up exact stays") << "1.50" << 2 << up << "1.5";
        QTest::newRow("up negative toward +inf") << "-1.505" << 2 << up << "-1.5";
        // Down rounds toward negative infinity, so -1.501 becomes -1.51.
        QTest::newRow("down negative toward -inf") << "-1.501" << 2 << down << "-1.51";
        QTest::newRow("down positive") << "2.999" << 2 << down << "2.99";
        // Plain rounds halves away from zero. Bankers rounds halves to the even last digit, so
        // 2.345 gives 2.34 and 2.355 gives 2.36, while 2.3451 is above half and gives 2.35.
        QTest::newRow("plain half away") << "2.345" << 2 << plain << "2.35";
        QTest::newRow("plain negative half away") << "-2.345" << 2 << plain << "-2.35";
        QTest::newRow("bankers half to even down") << "2.345" << 2 << bankers << "2.34";
        QTest::newRow("bankers half to even up") << "2.355" << 2 << bankers << "2.36";
        QTest::newRow("bankers not half") << "2.3451" << 2 << bankers << "2.35";
        // At scale 0, 7.5 is a half and 8 is its even neighbour.
        QTest::newRow("scale zero") << "7.5" << 0 << bankers << "8";
        // 1.1994 rounded up at two places is 1.20, printed as 1.2.
        QTest::newRow("tax 0.06 of 19.99") << "1.1994" << 2 << up << "1.2";
    }
    void rounding() {
        QFETCH(QString, value);
        QFETCH(int, scale);
        QFETCH(int, mode);
        QFETCH(QString, expected);
        // Every row's value parses, so the dereference always has a value.
        const Decimal d = *Decimal::fromString(value);
        QCOMPARE(d.rounded(scale, Decimal::Rounding(mode)).toString(), expected);
    }

    void parsingIsExactAndStrict() {
        // Binary floating point would turn 0.1 + 0.2 into 0.30000000000000004.
        QCOMPARE((Decimal::literal("0.1") + Decimal::literal("0.2")).toString(), QStringLiteral("0.3"));
        // Exponents are expanded and trailing zeros dropped, so -0.0050 prints as -0.005.
        QCOMPARE(Decimal::literal("1e3").toString(), QStringLiteral("1000"));
        QCOMPARE(Decimal::literal("-0.0050").toString(), QStringLiteral("-0.005"));
        QCOMPARE(Decimal::literal("123456789012345678.99").toString(), QStringLiteral("123456789012345678.99"));
        // Within the digits held, written out plainly, a value reads back as it was written.
        QCOMPARE(Decimal::literal("1e49").toString(), QStringLiteral("1") + QString(49, QLatin1Char('0')));
        // The accepted range ends between 1e49 and 1e50 and between 5e-50 and 5e-51; the
        // out-of-range forms are in the rejected list below.
        QCOMPARE(Decimal::literal("5e-50").toString(),
                 QStringLiteral("0.") + QString(49, QLatin1Char('0')) + QLatin1Char('5'));
        // Empty text, separators other than one dot, doubled signs, nan, inf and exponents out of
        // range all fail to parse instead of giving a value.
        for (const char* bad :
             {"", "abc", "1.2.3", "1,5", "--1", "nan", "inf", "1e99999", "1e50", "5e-51", "553333332e-4022"})
            QVERIFY2(!Decimal::fromString(QString::fromLatin1(bad)), bad);
        // 200 digits exceed what a decimal holds and are refused.
        QVERIFY(!Decimal::fromString(QString(200, QLatin1Char('9'))));
        // Division by zero yields zero.
        QCOMPARE((Decimal(1) / Decimal(0)).toString(), QStringLiteral("0"));
    }

    void textForms() {
        // Currency text rounds to cents, groups thousands with commas and puts the minus before
        // the dollar sign.
        QCOMPARE(Decimal::literal("12.5").currencyString(), QStringLiteral("$12.50"));
        QCOMPARE(Decimal::literal("1234567.891").currencyString(), QStringLiteral("$1,234,567.89"));
        QCOMPARE(Decimal::literal("-3").currencyString(), QStringLiteral("-$3.00"));
        QCOMPARE(Decimal::literal("0").currencyString(), QStringLiteral("$0.00"));
        // toString with a scale pads with zeros to that many places.
        QCOMPARE(Decimal::literal("12.5").toString(2), QStringLiteral("12.50"));
        QCOMPARE(Decimal(7).toString(2), QStringLiteral("7.00"));
    }

    void jsonKeepsTheExactNumberText() {
        // toJson marks the value so that serialize writes its digits unquoted. The name string
        // contains qm-decimal and quotes, and it must stay an escaped string.
        QJsonObject object{{"amount", Decimal::literal("10.07").toJson()},
                           {"rate", Decimal::literal("0.0625").toJson()},
                           {"name", "a \"quoted\" qm-decimal: text"},
                           {"list", QJsonArray{Decimal::literal("123456789.123456789").toJson()}}};
        const QByteArray text = Json::serialize(object);
        QVERIFY2(text.contains("\"amount\":10.07"), text.constData());
        QVERIFY2(text.contains("\"rate\":0.0625"), text.constData());
        QVERIFY2(text.contains("[123456789.123456789]"), text.constData());
        QVERIFY2(text.contains("\"a \\\"quoted\\\" qm-decimal: text\""), text.constData());

        // Reading back with Json::Reader gives the same decimals, and ok() confirms that no read
        // failed.
        const auto parsed = Json::Document::parse(text);
        QVERIFY(parsed.isSuccess());
        Json::Reader reader(parsed.value().root());
        QCOMPARE(reader.decimal("amount"), Decimal::literal("10.07"));
        QCOMPARE(reader.decimal("rate"), Decimal::literal("0.0625"));
        QVERIFY(reader.ok());
    }

    // A text stays a text whatever it holds, as a value or as a key, beside a decimal or not:
    // the writer never takes one for a decimal.
    void noTextBecomesANumber_data() {
        QTest::addColumn<QString>("text");
        QTest::newRow("a tagged number") << QStringLiteral("\u0001qm-decimal:12.34");
        QTest::newRow("a tagged sign") << QStringLiteral("\u0001qm-decimal:-");
        QTest::newRow("a tagged text") << QStringLiteral("\u0001qm-decimal:1.2.3");
        QTest::newRow("an untagged stand-in") << QStringLiteral("qm-decimal0");
        QTest::newRow("a quoted stand-in") << QStringLiteral("\"qm-decimal0\"");
        QTest::newRow("stand-ins with underscores") << QStringLiteral("qm-decimal_0 qm-decimal__1 \"qm-decimal___2");
        QTest::newRow("look-alikes run together") << QStringLiteral("qm-decimal_qm-decimal__qm-decimalqm-decimal_0");
    }
    void noTextBecomesANumber() {
        QFETCH(QString, text);
        // Each text is tried once alone and once beside a real decimal, as a value, a key and an
        // array item.
        for (const bool withDecimal : {false, true}) {
            QJsonObject object{{"note", text}, {text, "key"}, {"list", QJsonArray{text}}};
            if (withDecimal) object.insert("amount", Decimal::literal("-10.07").toJson());
            const QByteArray written = Json::serialize(object);
            QJsonParseError error;
            // The output must parse as standard JSON and give back the same strings.
            const QJsonObject read = QJsonDocument::fromJson(written, &error).object();
            QVERIFY2(error.error == QJsonParseError::NoError, written.constData());
            QCOMPARE(read.value("note"), QJsonValue(text));
            QCOMPARE(read.value(text), QJsonValue("key"));
            QCOMPARE(read.value("list"), QJsonValue(QJsonArray{text}));
            if (withDecimal) QVERIFY2(written.contains("\"amount\":-10.07"), written.constData());
        }
        // A bare string value serializes exactly as Qt writes it inside an array, with the
        // brackets cut off.
        QCOMPARE(Json::serialize(QJsonValue(text)),
                 QJsonDocument(QJsonArray{text}).toJson(QJsonDocument::Compact).chopped(1).mid(1));
        // A bare decimal serializes as its digits alone.
        QCOMPARE(Json::serialize(Decimal::literal("0.5").toJson()), QByteArray("0.5"));
    }

    // Writing costs the same whatever the texts hold: a 4 MiB text that looks like a decimal's
    // place-holder ("qm-decimal" and underscores), beside a long run of underscores, is written
    // exactly and at once.
    void aLongLookAlikeIsWrittenExactly() {
        // There are 4 MiB of underscores after the prefix, plus a separate 1 MiB run that ends in
        // a digit.
        const QString lookAlike = QStringLiteral("qm-decimal") + QString(4 * 1024 * 1024, u'_');
        const QString underscores = QString(1024 * 1024, u'_') + QStringLiteral("0");
        const QJsonObject object{
            {"amount", Decimal::literal("10.07").toJson()}, {"label", lookAlike}, {"rest", underscores}};
        // The whole output is compared, so any lost, extra or changed character fails.
        QCOMPARE(Json::serialize(object), "{\"amount\":10.07,\"label\":\"" + lookAlike.toLatin1() + "\",\"rest\":\"" +
                                              underscores.toLatin1() + "\"}");
    }
};

QTEST_GUILESS_MAIN(DecimalTest)
#include "DecimalTest.moc"
