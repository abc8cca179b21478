#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <thread>

#include <QtTest>

#include <QBuffer>
#include <QImageWriter>

#include "Core/OutsidePicture.h"
#include "GreedyPicturePlugin.h"
#include "Harness/HostilePictures.h"

using namespace QM;
using namespace QM::Core;
using Format = OutsidePicture::Format;

namespace {

// A PNG whose only chunks are the header, the data and the end, with `chunks` before the data.
QByteArray pngWith(const QByteArray& chunks) {
    const QByteArray clean = Test::cleanPng();
    return clean.first(8 + 25) + chunks + clean.sliced(8 + 25);
}

// A progressive JPEG of the table's colour, with empty copies of its last scan up to `scans` in all.
QByteArray progressiveJpeg(int scans = 0) {
    QImage picture(16, 16, QImage::Format_RGB32);
    picture.fill(Test::pictureColour());
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "jpeg");
    writer.setProgressiveScanWrite(true);
    writer.write(picture);
    QByteArray jpeg = buffer.data();
    const qsizetype scan = jpeg.lastIndexOf("\xff\xda");
    const QByteArray header = jpeg.sliced(scan, 2 + ((quint8(jpeg[scan + 2]) << 8) | quint8(jpeg[scan + 3])));
    return jpeg.insert(jpeg.size() - 2, header.repeated(std::max<qsizetype>(0, scans - jpeg.count("\xff\xda"))));
}

// The 1 x 1 GIF whose codes grow the table one string longer each, then give its longest string
// `repeats` times: a few bytes for millions of pixels.
QByteArray gifOfLongStrings(int repeats) {
    QByteArray data;
    quint32 bits = 0;
    int held = 0;
    const auto put = [&](int code, int width) {
        bits |= quint32(code) << held;
        for (held += width; held >= 8; held -= 8, bits >>= 8) data += char(bits & 0xff);
    };
    int width = 3; // the colours' codes take two bits: clear is 4, the end 5
    put(4, width);
    put(0, width);
    for (int next = 6; next < 4096;) {
        put(next, width);
        if (++next == (1 << width) && width < 12) ++width;
    }
    for (int i = 0; i < repeats; ++i) put(4095, 12);
    put(5, 12);
    if (held) data += char(bits & 0xff);
    QByteArray blocks;
    for (qsizetype i = 0; i < data.size(); i += 255) {
        const QByteArray block = data.mid(i, 255);
        blocks += char(block.size()) + block;
    }
    const QByteArray gif = Test::cleanGif();
    const qsizetype codeSize = gif.size() - 6;
    return gif.first(codeSize + 1) + blocks + QByteArray(1, '\0') + QByteArray(1, 0x3b);
}

} // namespace

class OutsidePictureTest : public QObject {
    Q_OBJECT
private slots:
    // Each format's metadata goes, its picture stays: the kept bytes are those of the picture
    // without metadata, they decode to the same pixels, and nothing is printed on the way.
    void metadataNeverReachesTheDecoder_data() {
        QTest::addColumn<QByteArray>("hostile");
        QTest::addColumn<QByteArray>("clean");
        QTest::addColumn<int>("format");
        QTest::newRow("png") << Test::hostilePng() << Test::cleanPng() << int(Format::png);
        QTest::newRow("jpeg") << Test::hostileJpeg() << Test::cleanJpeg() << int(Format::jpeg);
        QTest::newRow("gif") << Test::hostileGif() << Test::cleanGif() << int(Format::gif);
    }
    void metadataNeverReachesTheDecoder() {
        QFETCH(QByteArray, hostile);
        QFETCH(QByteArray, clean);
        QFETCH(int, format);
        const auto kept = OutsidePicture::plain(hostile);
        QVERIFY(kept);
        QCOMPARE(int(kept->format), format);
        QVERIFY(!kept->bytes.contains("Refund of"));
        QCOMPARE(kept->bytes, OutsidePicture::plain(clean)->bytes);
        QCOMPARE(OutsidePicture::plain(kept->bytes)->bytes, kept->bytes); // what is kept is kept again

        const Test::PrintedByQt printed;
        const QImage image = OutsidePicture::decode(hostile);
        QVERIFY2(printed.fault().isEmpty(), qPrintable(printed.fault()));
        QVERIFY(!image.isNull());
        QCOMPARE(image.size(), QImage::fromData(clean).size());
        QVERIFY(qAbs(image.pixelColor(0, 0).blue() - Test::pictureColour().blue()) < 8);
    }

    // Bytes that are not a whole picture of a format the kit reads are refused unread.
    void brokenOrForeignBytesAreRefused_data() {
        QTest::addColumn<QByteArray>("bytes");
        const QByteArray png = Test::cleanPng();
        const QByteArray jpeg = Test::cleanJpeg();
        const QByteArray gif = Test::cleanGif();
        QTest::newRow("empty") << QByteArray();
        QTest::newRow("TIFF") << QByteArray("II*\0\x08\0\0\0", 8) + QByteArray(64, '\0');
        QTest::newRow("SVG") << QByteArray("<svg xmlns=\"http://www.w3.org/2000/svg\"/>");
        QTest::newRow("WebP") << QByteArray("RIFF\x10\0\0\0WEBPVP8 ", 16) + QByteArray(16, '\0');
        QTest::newRow("over the size bound") << png + QByteArray(OutsidePicture::maximumSize, '\0');

        QTest::newRow("png: signature alone") << png.first(8);
        QTest::newRow("png: cut in the header") << png.first(20);
        QTest::newRow("png: cut in the data") << png.first(png.size() - 20);
        QTest::newRow("png: no end") << png.chopped(12);
        QTest::newRow("png: a length past the end") << pngWith(Test::bigEndian32(1000000) + QByteArray("tEXt"));
        QTest::newRow("png: the largest length") << pngWith(Test::bigEndian32(0xffffffffu) + QByteArray("IDAT"));
        QTest::newRow("png: a type that is not letters") << pngWith(Test::pngChunk("t\x1bXt", "x"));
        QTest::newRow("png: a second header") << pngWith(png.sliced(8, 25));
        QTest::newRow("png: data before the header") << png.first(8) + png.sliced(png.indexOf("IDAT") - 4);
        QTest::newRow("png: no data") << png.first(8 + 25) + png.last(12);

        QTest::newRow("jpeg: start alone") << jpeg.first(3);
        QTest::newRow("jpeg: cut in the scan") << jpeg.first(jpeg.size() - 10);
        QTest::newRow("jpeg: no end") << jpeg.chopped(2);
        QTest::newRow("jpeg: a length past the end") << jpeg.first(2) + QByteArray("\xff\xfe\xff\xf0", 4);
        QTest::newRow("jpeg: a length under two") << jpeg.first(2) + QByteArray("\xff\xfe\x00\x01", 4) + jpeg.sliced(2);
        QTest::newRow("jpeg: no scan") << jpeg.first(2) + QByteArray("\xff\xd9", 2);
        QTest::newRow("jpeg: a second start") << jpeg.first(2) + jpeg;
        QTest::newRow("jpeg: not a marker") << jpeg.first(2) + QByteArray("x") + jpeg.sliced(2);

        QTest::newRow("gif: header alone") << gif.first(6);
        QTest::newRow("gif: colour table past the end") << gif.first(13) + QByteArray(3, '\0');
        QTest::newRow("gif: cut in the image") << gif.first(gif.size() - 3);
        QTest::newRow("gif: no trailer") << gif.chopped(1);
        QTest::newRow("gif: a sub-block past the end") << gif.first(19) + QByteArray("\x21\xfe\xff", 3) + "x";
        QTest::newRow("gif: an unknown block") << gif.first(19) + QByteArray("\x42") + gif.sliced(19);
        QTest::newRow("gif: no image") << gif.first(19) + QByteArray(1, 0x3b);
    }
    void brokenOrForeignBytesAreRefused() {
        QFETCH(QByteArray, bytes);
        QVERIFY(!OutsidePicture::plain(bytes));
        const Test::PrintedByQt printed;
        QVERIFY(OutsidePicture::decode(bytes).isNull());
        QVERIFY2(printed.fault().isEmpty(), qPrintable(printed.fault()));
    }

    // A decoder's work stays in proportion to the picture: a few bytes that would keep it busy
    // for minutes are refused, what encoders write is read.
    void decodingCostsWhatThePictureDoes_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<bool>("read");
        QTest::newRow("jpeg: progressive") << progressiveJpeg() << true;
        QTest::newRow("jpeg: progressive, with scans to the bound") << progressiveJpeg(64) << true;
        QTest::newRow("jpeg: more scans than encoders write") << progressiveJpeg(200) << false;
        QTest::newRow("gif: codes for more pixels than the frame") << gifOfLongStrings(100) << false;
    }
    void decodingCostsWhatThePictureDoes() {
        QFETCH(QByteArray, bytes);
        QFETCH(bool, read);
        QCOMPARE(bool(OutsidePicture::plain(bytes)), read);
        QCOMPARE(OutsidePicture::decode(bytes).isNull(), !read);
    }

    // Each format is read by its own reader alone: a host's plugin that would take any picture is
    // never asked, and the picture is the one its bytes hold.
    void noOtherPluginIsAsked_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("png") << Test::cleanPng();
        QTest::newRow("jpeg") << Test::cleanJpeg();
        QTest::newRow("gif") << Test::cleanGif();
        QTest::newRow("bmp") << Test::savedPicture("BMP");
    }
    void noOtherPluginIsAsked() {
        QFETCH(QByteArray, bytes);
        const Test::GreedyPicturePlugin greedy;
        const QImage image = OutsidePicture::decode(bytes);
        QCOMPARE(greedy.asked(), 0);
        QVERIFY(!image.isNull());
        QVERIFY(qAbs(image.pixelColor(0, 0).blue() - Test::pictureColour().blue()) < 8);
    }

    // A file that goes on past the size bound (a pipe, a device) is read no further than the
    // bound: a picture first, then more than the bound allows.
    void aFileIsReadNoFurtherThanTheBound() {
        QTemporaryDir dir;
        const QByteArray path = QFile::encodeName(dir.filePath(QStringLiteral("picture.png")));
        QVERIFY(::mkfifo(path.constData(), 0600) == 0);
        // A reader of the pipe's own that never reads: the writer opens at once, and its writes
        // go on until the last reader closes.
        const int idle = ::open(path.constData(), O_RDONLY | O_NONBLOCK);
        QVERIFY(idle >= 0);
        const int out = ::open(path.constData(), O_WRONLY);
        QVERIFY(out >= 0);
        const qint64 held = ::fcntl(out, F_GETPIPE_SZ); // what the pipe holds unread
        const qint64 offered = OutsidePicture::maximumSize + 1 + 4 * 1024 * 1024;
        qint64 written = 0;
        const auto previous = std::signal(SIGPIPE, SIG_IGN); // a closed pipe ends the writing, not the test
        std::thread writer([&] {
            QByteArray chunk = Test::cleanPng();
            while (written < offered) {
                const ssize_t n =
                    ::write(out, chunk.constData(), size_t(std::min<qint64>(chunk.size(), offered - written)));
                if (n <= 0) break;
                written += n;
                chunk = QByteArray(64 * 1024, '\0');
            }
            ::close(out);
        });
        const QImage image = OutsidePicture::read(QFile::decodeName(path));
        ::close(idle);
        writer.join();
        std::signal(SIGPIPE, previous);
        QVERIFY(image.isNull());
        QVERIFY2(written <= OutsidePicture::maximumSize + 1 + held,
                 qPrintable(QStringLiteral("%1 bytes taken from the pipe").arg(written - held)));
    }

    // A file goes the same road, and a missing one is no picture.
    void filesAreReadAsBytesAre() {
        QTemporaryFile file;
        QVERIFY(file.open());
        file.write(Test::hostilePng());
        file.close();
        const Test::PrintedByQt printed;
        QVERIFY(!OutsidePicture::read(file.fileName()).isNull());
        QVERIFY2(printed.fault().isEmpty(), qPrintable(printed.fault()));
        QVERIFY(OutsidePicture::read(file.fileName() + QStringLiteral(".missing")).isNull());
    }
};

QTEST_MAIN(OutsidePictureTest)
#include "OutsidePictureTest.moc"
