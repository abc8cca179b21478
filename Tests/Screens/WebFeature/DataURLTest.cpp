/*
 * Feeds data-URL strings to DataURL::parse and checks all four fields of the result: outcome, file
 * name, bytes and message. The rows cover base64 and percent-encoded payloads, MIME types that get
 * a file name, input that is simply not saved, and malformed input. Each failing row expects one
 * of two messages: one when the header or comma split goes wrong, and one when the payload will
 * not decode.
 */
#include <QtTest>

#include "Screens/WebFeature/DataURL.h"

using namespace QM::Screens;

// Lets the Outcome enum be a QTest column type and be read back with QFETCH.
Q_DECLARE_METATYPE(QM::Screens::DataURL::Outcome)

// What a file link from the page becomes: a file to save, nothing, or a printed reason.
class DataURLTest : public QObject {
    Q_OBJECT
private slots:
    void parse_data() {
        using O = DataURL::Outcome;
        QTest::addColumn<QString>("text");
        QTest::addColumn<O>("outcome");
        QTest::addColumn<QString>("fileName");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("message");
        // The file name comes from the MIME type, not the payload: text/csv gives Sheet.csv and
        // image/png gives Picture.png.
        QTest::newRow("base64 csv") << "data:text/csv;base64,YSxiCjEsMgo=" << O::file << "Sheet.csv"
                                    << QByteArray("a,b\n1,2\n") << "";
        QTest::newRow("base64 png") << "data:image/png;base64,iVBORw==" << O::file << "Picture.png"
                                    << QByteArray::fromHex("89504e47") << "";
        QTest::newRow("image/jpg") << "data:image/jpg;base64,/9g=" << O::file << "Picture.jpg"
                                   << QByteArray::fromHex("ffd8") << "";
        // The escapes are turned into raw bytes, so %2C becomes a comma inside the payload and the
        // last two escapes stay as a two-byte UTF-8 sequence.
        QTest::newRow("percent-encoded csv keeps its comma")
            << "data:text/csv,a%2Cb%0A%C3%A9" << O::file << "Sheet.csv" << QByteArray("a,b\n\xc3\xa9") << "";
        // The rows expect image/jpg to be saved but image/jpeg to be unsupported, so the types are
        // matched as exact strings.
        QTest::newRow("image/jpeg is not saved")
            << "data:image/jpeg;base64,/9g=" << O::unsupported << "" << QByteArray() << "";
        // A string without the data: prefix is unsupported, not failed.
        QTest::newRow("header without data:") << "text/csv;base64,YSxi" << O::unsupported << "" << QByteArray() << "";
        // Both this row and the next fail with the processing message, so the header and the
        // payload must be split by a single comma.
        QTest::newRow("literal comma in the payload")
            << "data:text/csv,a,b" << O::failed << "" << QByteArray() << "Error processing data URL";
        QTest::newRow("no comma") << "data:text/csv" << O::failed << "" << QByteArray() << "Error processing data URL";
        // A space in base64, a cut-off escape and an escape that is not UTF-8 each give the
        // decoding message.
        QTest::newRow("base64 with whitespace")
            << "data:text/csv;base64,YSxi Cg==" << O::failed << "" << QByteArray() << "Error decoding data URL";
        QTest::newRow("broken percent escape")
            << "data:text/csv,a%2" << O::failed << "" << QByteArray() << "Error decoding data URL";
        QTest::newRow("percent escape that is not UTF-8")
            << "data:text/csv,%FF" << O::failed << "" << QByteArray() << "Error decoding data URL";
    }
    void parse() {
        QFETCH(QString, text);
        QFETCH(DataURL::Outcome, outcome);
        QFETCH(QString, fileName);
        QFETCH(QByteArray, bytes);
        QFETCH(QString, message);
        // Every field is compared, so a failing row must leave fileName and bytes empty and a
        // saved file must leave message empty.
        const DataURL file = DataURL::parse(text);
        QCOMPARE(file.outcome, outcome);
        QCOMPARE(file.fileName, fileName);
        QCOMPARE(file.bytes, bytes);
        QCOMPARE(file.message, message);
    }
};

QTEST_GUILESS_MAIN(DataURLTest)
#include "DataURLTest.moc"
